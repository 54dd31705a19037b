/*
 * Packs each added table's rows into one shared text block and notes their starts as offsets, from
 * which every catalog gets row pointers without copying the text again.
 */
#include "session/memory_tables.h"

#include <cstring>

namespace relalg {

void MemoryTables::add(std::string name, std::vector<Column> columns,
                       const std::vector<std::string>& rows) {
  Stored& stored = tables_.emplace_back();
  stored.name = std::move(name);
  for (Column& column : columns) {
    stored.columns.push_back(std::move(column.name));
    stored.types.push_back(std::move(column.type));
  }
  // One byte for the spare at the end, then each row with its line feed: rows "1,2" and "3" take 1
  // + 4 + 2 = 7 bytes and start at 0 and 4.
  std::size_t bytes = 1;
  for (const std::string& row : rows) bytes += row.size() + 1;
  stored.text = std::shared_ptr<char>(new char[bytes], std::default_delete<char[]>());
  char* at = stored.text.get();
  for (const std::string& row : rows) {
    stored.starts.push_back(static_cast<std::size_t>(at - stored.text.get()));
    std::memcpy(at, row.data(), row.size());
    at += row.size();
    *at++ = '\n';
  }
  *at = '\n';  // a spare byte after the last line, as the input reader's buffer has
}

TableCatalog MemoryTables::catalog() const {
  TableCatalog catalog;
  for (const Stored& stored : tables_) {
    Table table;
    table.name = stored.name;
    table.columns = stored.columns;
    table.types = stored.types;
    for (std::size_t start : stored.starts) table.addRow(stored.text.get() + start);
    catalog.addTable(std::move(table));
    // The rows added above point into this block, so the catalog must share its ownership.
    catalog.keepBuffer(stored.text);
  }
  return catalog;
}

}  // namespace relalg
