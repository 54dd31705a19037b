/*
 * Parses a schema line into a table without rows, writes a table's header line back, and finds
 * columns by name in a linear scan.
 */
#include "catalog/table.h"

#include "base/split_fields.h"

namespace relalg {

Table Table::fromSchemaLine(std::string_view line) {
  Table table;
  std::vector<std::string> pieces;
  splitFields(line, pieces, ",");
  std::vector<std::string> words;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string_view column = pieces[i];
    // With "R(a int,b int)" the first piece "R(a int" gives the name R and leaves "a int"; the
    // last piece "b int)" loses its final character.
    if (i == 0) {
      std::size_t open = column.find('(');
      if (open != std::string_view::npos) {
        table.name = column.substr(0, open);
        column.remove_prefix(open + 1);
      } else {
        table.name = column;
      }
    }
    // The last piece carries the closing ")" (whatever the character is, it goes).
    if (i + 1 == pieces.size() && !column.empty()) column.remove_suffix(1);
    words.clear();
    splitFields(column, words, " ");
    if (words.empty()) continue;
    // Name and type are pushed together, so both lists keep the same length; headerLine relies on
    // that when it indexes types by column. Words after the second are dropped.
    table.columns.push_back(words[0]);
    table.types.push_back(words.size() > 1 ? words[1] : std::string());
  }
  return table;
}

int Table::columnIndex(std::string_view column) const {
  return columnPosition(columns, column);
}

int columnPosition(const std::vector<std::string>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

std::string headerLine(const Table& table) {
  std::string line = table.name + "(";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) line += ',';
    line += table.columns[i];
    line += ' ';
    line += table.types[i];
  }
  return line + ")";
}

}  // namespace relalg
