#include "operators/project.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// How many of the selected columns are the source's first ones, in order, when more columns
// follow them; else 0. Cut from a source in row order, such a selection gives rows in the order
// of their leading values: a row's first values and the "," after them are the same text in the
// source row as in the cut row, and no value holds a ",", so two rows with different leading
// values compare alike in both.
std::size_t orderedLeadingColumns(const std::vector<std::size_t>& selection) {
  std::size_t leading = 0;
  while (leading < selection.size() && selection[leading] == leading) ++leading;
  return leading < selection.size() ? leading : 0;
}

// The length of a cut row's first `count` values with the "," after each.
std::size_t leadingLength(Row row, std::size_t count) {
  const char* end = row;
  for (std::size_t k = 0; k < count; ++k) end = static_cast<const char*>(rawmemchr(end, ',')) + 1;
  return static_cast<std::size_t>(end - row);
}

// Puts rows that are in the order of their first `leading` values into row order without
// repeats: only each run of rows sharing those values is sorted.
void orderWithinRuns(RowVector& rows, std::size_t leading) {
  std::size_t kept = 0;
  for (std::size_t begin = 0; begin < rows.size();) {
    std::size_t length = leadingLength(rows[begin].row, leading);
    std::size_t end = begin + 1;
    while (end < rows.size() && leadingLength(rows[end].row, leading) == length &&
           std::memcmp(rows[end].row, rows[begin].row, length) == 0)
      ++end;
    if (end - begin > 1) std::sort(rows.begin() + begin, rows.begin() + end, entryLess);
    for (std::size_t i = begin; i < end; ++i) {
      if (i > begin && compareEntries(rows[i], rows[kept - 1]) == 0) continue;
      rows[kept++] = rows[i];
    }
    begin = end;
  }
  rows.resize(kept);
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
  std::size_t needed = *std::max_element(selection.begin(), selection.end()) + 1;
  RowVector projected;
  projected.reserve(source.rows.sizeBound());
  Row shortRow = nullptr;  // the first row in row order that lacks a selected value
  std::size_t missingColumn = 0;
  TextArena& arena = catalog.arena();
  bool inOrder = source.rows.isOrdered();  // then the rows are visited in row order
  source.rows.forEachRowWithValues(
      needed, [&](std::string_view text, const std::string_view* values, std::size_t found) {
        if (found < needed) {
          Row row = text.data();
          if (shortRow == nullptr || rowLess(row, shortRow)) {
            shortRow = row;
            missingColumn = found;
          }
          return;
        }
        if (shortRow != nullptr) return;
        // The selected values joined by ",", written straight into the arena.
        std::size_t length = selection.size() - 1;
        for (std::size_t column : selection) length += values[column].size();
        char* written = arena.allocate(length + 1);
        Row row = written;
        for (std::size_t k = 0; k < selection.size(); ++k) {
          if (k > 0) *written++ = ',';
          std::string_view value = values[selection[k]];
          std::memcpy(written, value.data(), value.size());
          written += value.size();
        }
        *written = '\n';
        projected.emplace_back(row);
      });
  if (shortRow != nullptr) {
    // The first selected column at or after the first one the row lacks.
    while (std::find(selection.begin(), selection.end(), missingColumn) == selection.end())
      ++missingColumn;
    throw EvaluationError("project: row " + quoted(rowText(shortRow)) + " of table " +
                          quoted(source.name) + " has no value for column " +
                          quoted(source.columns[missingColumn]) + " (column " +
                          std::to_string(missingColumn + 1) + ")");
  }
  std::size_t leading = orderedLeadingColumns(selection);
  if (inOrder && leading > 0) {
    orderWithinRuns(projected, leading);
    result.rows.assignOrdered(std::move(projected));
  } else {
    result.rows.assignUnordered(std::move(projected));
  }
  catalog.addTable(std::move(result));
  return name;
}
