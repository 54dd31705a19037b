// One relation: a name, its columns with their type words, and its rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/row_set.h"

namespace relalg {

struct Table {
  std::string name;
  std::vector<std::string> columns;  // in schema order
  std::vector<std::string> types;    // free text, parallel to columns
  RowSet rows;

  // Builds a table without rows from a schema line "name(col type,col type,...)". Malformed
  // lines are taken as they come: a first piece without "(" is the name and also a column; a
  // column piece with one word gets the empty type; a piece with no word adds no column.
  static Table fromSchemaLine(std::string_view line);

  // Position of the first column named exactly `column`, or -1 (columnPosition).
  int columnIndex(std::string_view column) const;

  // Inserts a row; its text must outlive the table (see TableCatalog).
  void addRow(Row row) { rows.insert(row); }
};

// Position of the first of `columns` named exactly `name`, or -1: the one column look-up by name.
int columnPosition(const std::vector<std::string>& columns, std::string_view name);

// The table's header line "name(col type,col type,...)", as the result, the trace, the page and
// the messages show it: a column of the empty type still gets its " ".
std::string headerLine(const Table& table);

}  // namespace relalg
