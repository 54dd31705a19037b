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

// Collects rows that arrive in the order of their first `leading` values and puts them into
// row order without repeats as they come: only each run of rows sharing those values is sorted,
// once the next run begins.
class RunOrderer {
 public:
  explicit RunOrderer(RowVector& rows) : rows_(rows) {}

  // Adds a row whose leading values, a "," after each, are its first `leadLength` bytes.
  void add(Row row, std::size_t leadLength) {
    if (rows_.size() > runStart_ &&
        (leadLength != runLead_ || std::memcmp(row, rows_[runStart_].row, leadLength) != 0))
      closeRun();
    if (rows_.size() == runStart_) runLead_ = leadLength;
    rows_.emplace_back(row);
  }

  void finish() { closeRun(); }

 private:
  void closeRun() {
    auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(runStart_);
    if (rows_.end() - begin > 1) {
      // The rows of a run share their first runLead_ bytes, and so, mostly, their keys: they are
      // ordered by what follows, keyed on the eight bytes after the shared ones, and get their
      // own keys back once the run is in order.
      std::size_t lead = runLead_;
      for (auto entry = begin; entry != rows_.end(); ++entry)
        entry->key = rowKey(entry->row + lead);
      auto tailOrder = [lead](const RowEntry& a, const RowEntry& b) {
        if (a.key != b.key) return a.key < b.key ? -1 : 1;
        return compareRows(a.row + lead, b.row + lead);
      };
      std::sort(begin, rows_.end(),
                [&](const RowEntry& a, const RowEntry& b) { return tailOrder(a, b) < 0; });
      auto last = std::unique(begin, rows_.end(), [&](const RowEntry& a, const RowEntry& b) {
        return tailOrder(a, b) == 0;
      });
      rows_.erase(last, rows_.end());
      for (auto entry = begin; entry != rows_.end(); ++entry) entry->key = rowKey(entry->row);
    }
    runStart_ = rows_.size();
  }

  RowVector& rows_;
  std::size_t runStart_ = 0;  // where the open run begins
  std::size_t runLead_ = 0;   // the length of its leading values
};

// Copies a value; values are short, so a plain loop beats a library call up to a point.
char* copyValue(char* out, std::string_view value) {
  if (value.size() > 16) {
    std::memcpy(out, value.data(), value.size());
    return out + value.size();
  }
  for (char c : value) *out++ = c;
  return out;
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
  Row shortRow = nullptr;  // the first row in row order that lacks a selected value
  std::size_t missingColumn = 0;
  TextArena& arena = catalog.arena();
  // A source in row order is visited in row order: a selection that starts with its first
  // columns then gives rows in the order of those.
  std::size_t leading = orderedLeadingColumns(selection);
  bool inRuns = source.rows.isOrdered() && leading > 0;
  if (inRuns) projected.reserve(source.rows.sizeBound());
  RunOrderer runs(projected);
  // Rows of a source in no order are written one after the other into the arena, and handed
  // over as the blocks of lines they make there, like an input table's rows: a large result can
  // then be sorted by first byte (see first_byte_sort.h) instead of as a list.
  std::vector<LineBlock> lines;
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
        std::size_t leadLength = 0;
        for (std::size_t k = 0; k < selection.size(); ++k) {
          if (k > 0) *written++ = ',';
          if (k == leading) leadLength = static_cast<std::size_t>(written - row);
          written = copyValue(written, values[selection[k]]);
        }
        *written = '\n';
        if (inRuns) {
          runs.add(row, leadLength);
        } else if (!lines.empty() && lines.back().second == row) {
          lines.back().second = written + 1;
        } else {
          lines.emplace_back(row, written + 1);
        }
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
  if (inRuns) {
    runs.finish();
    result.rows.assignOrdered(std::move(projected));
  } else {
    for (const auto& [begin, end] : lines) result.rows.insertLines(begin, end);
  }
  catalog.addTable(std::move(result));
  return name;
}
