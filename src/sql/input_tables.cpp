/*
 * Gives the catalog's tables their SQL identifiers and checks that their rows fit. The check
 * counts commas to get a row's number of values, the same rule by which rows are cut into values,
 * and throws at the first misfit with a message that places the row in the input.
 */
#include "sql/input_tables.h"

#include <algorithm>

#include "base/quoted.h"
#include "sql_text/export_refusal.h"
#include "sql_text/stored_text.h"

namespace relalg {

namespace {

// Rows are quoted in messages up to this many bytes.
constexpr std::size_t kLongestQuotedRow = 80;

std::string quotedRow(std::string_view row) {
  if (row.size() <= kLongestQuotedRow) return quoted(row);
  return quoted(row.substr(0, kLongestQuotedRow)) + "...";
}

// "row "1,2" of table "T" (line 7 of "in.txt")"
std::string rowPlace(std::string_view row, const Table& table, const InputText& input) {
  std::string place = "row " + quotedRow(row) + " of table " + quoted(table.name);
  const char* begin = input.text.data();
  if (row.data() >= begin && row.data() < begin + input.text.size()) {
    auto line = 1 + std::count(begin, row.data(), '\n');
    place += " (line " + std::to_string(line) + " of " + quoted(input.path) + ")";
  }
  return place;
}

}  // namespace

std::vector<InputTable> nameInputTables(const TableCatalog& catalog, SqlNameSpace& names) {
  std::vector<InputTable> tables;
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    const Table& table = catalog.tableAt(i);
    // The entry keeps the address of the catalog's table, so the catalog must outlive the list.
    tables.push_back({&table, {names.take(table.name), columnIdentifiers(table.columns), false}});
  }
  return tables;
}

// Empty values are kept: "1,,2" gives three values, and an empty row gives one empty value. The
// values are views into the row's text and last only as long as it does.
void cutRow(std::string_view row, std::vector<std::string_view>& values) {
  values.clear();
  for (;;) {
    std::size_t comma = row.find(',');
    values.push_back(row.substr(0, comma));
    if (comma == std::string_view::npos) return;
    row.remove_prefix(comma + 1);
  }
}

void checkInputTables(const std::vector<InputTable>& tables, Dialect dialect,
                      const InputText& input) {
  for (const InputTable& entry : tables) {
    const Table& table = *entry.table;
    if (table.columns.empty())
      throw ExportRefusal("table " + quoted(table.name) +
                          " has no columns, and a SQL table needs at least one");
    std::size_t columns = table.columns.size();
    table.rows.forEachRow([&](std::string_view row) {
      std::size_t values = 1 + static_cast<std::size_t>(std::count(row.begin(), row.end(), ','));
      if (values != columns)
        throw ExportRefusal(rowPlace(row, table, input) + " has " + std::to_string(values) +
                            (values == 1 ? " value" : " values") + ", but the table has " +
                            std::to_string(columns) + (columns == 1 ? " column" : " columns") +
                            "; a SQL row has one value per column");
      // One look at the whole row covers all its values, as they are pieces of it.
      if (std::optional<std::string> problem = unstorableText(row, dialect))
        throw ExportRefusal(rowPlace(row, table, input) + " " + *problem);
    });
  }
}

}  // namespace relalg
