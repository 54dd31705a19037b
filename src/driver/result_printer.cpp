/*
 * Prints a catalog table as text: a line with the name and typed columns, then the rows in order.
 * The two entry points differ only in the catalog lookup they use, and both return false with
 * nothing written when it finds no table.
 */
#include "driver/result_printer.h"

namespace {

void writeTable(Table& table, std::string_view name, OutputBuffer& out) {
  // Prints the name asked for, not one read from the table.
  out.append(name);
  out.append('(');
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) out.append(',');
    out.append(table.columns[i]);
    out.append(' ');
    out.append(table.types[i]);
  }
  out.append(")\n");
  // Each row text is followed by its '\n'.
  table.rows.forEachOrderedRow([&out](std::string_view text) {
    out.append({text.data(), text.size() + 1});
  });
}

}  // namespace

bool printTable(const TableCatalog& catalog, std::string_view name, OutputBuffer& out) {
  Table* table = catalog.findLatestTable(name);
  if (table == nullptr) return false;
  writeTable(*table, name, out);
  return true;
}

bool printTableFileForm(const TableCatalog& catalog, std::string_view name, OutputBuffer& out) {
  Table* table = catalog.findTable(name);
  if (table == nullptr) return false;
  writeTable(*table, name, out);
  return true;
}
