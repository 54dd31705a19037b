#include "operators/project.h"

#include <algorithm>

#include "operators/derived_table.h"
#include "table/evaluation_error.h"
#include "table/row_values.h"

namespace {

std::string listColumns(const Table& table) {
  if (table.columns.empty()) return "it has no columns";
  std::string list = "its columns are ";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) list += ", ";
    list += quoted(table.columns[i]);
  }
  return list;
}

}  // namespace

std::string project(TableCatalog& catalog, std::string arguments) {
  std::vector<std::string> pieces = splitArguments(arguments);
  if (pieces.empty()) throw EvaluationError("project needs a table name, got an empty text");
  Table& source = findSourceTable(catalog, "project", pieces[0]);
  std::string name = nextDerivedTableName(catalog);

  // Source columns outer, list entries inner: one result column per match.
  std::vector<std::size_t> selection;
  std::vector<std::string> columns, types;
  for (std::size_t column = 0; column < source.columns.size(); ++column) {
    for (std::size_t entry = 1; entry < pieces.size(); ++entry) {
      if (source.columns[column] != pieces[entry]) continue;
      selection.push_back(column);
      columns.push_back(source.columns[column]);
      types.push_back(source.types[column]);
    }
  }
  if (selection.empty())
    throw EvaluationError("project: the list " + quoted(arguments) + " names no column of " +
                          quoted(pieces[0]) + "; " + listColumns(source));
  Table result = makeDerivedTable(name, std::move(columns), std::move(types));
  RowVector projected;
  projected.reserve(source.rows.sizeBound());

  std::size_t needed = *std::max_element(selection.begin(), selection.end()) + 1;
  std::vector<std::string_view> values(needed);
  std::string text;
  Row shortRow = nullptr;  // the first short row in row order
  std::size_t missingColumn = 0;
  TextArena& arena = catalog.arena();
  source.rows.forEachRow([&](std::string_view rowView) {
    Row row = rowView.data();
    std::size_t found = cutRowValues(rowView, needed, values.data());
    if (found < needed) {
      if (shortRow == nullptr || rowLess(row, shortRow)) {
        shortRow = row;
        missingColumn = found;
        while (std::find(selection.begin(), selection.end(), missingColumn) == selection.end())
          ++missingColumn;
      }
      return;
    }
    if (shortRow != nullptr) return;
    text.clear();
    for (std::size_t i = 0; i < selection.size(); ++i) {
      if (i > 0) text += ',';
      text += values[selection[i]];
    }
    projected.emplace_back(arena.storeRow(text));
  });
  if (shortRow != nullptr)
    throw EvaluationError("project: row " + quoted(rowText(shortRow)) + " of table " +
                          quoted(source.name) + " has no value for column " +
                          quoted(source.columns[missingColumn]) + " (column " +
                          std::to_string(missingColumn + 1) + ")");
  result.rows.assignUnordered(std::move(projected));
  catalog.addTable(std::move(result));
  return name;
}
