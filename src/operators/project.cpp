#include "operators/project.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/evaluation_error.h"
#include "operators/argument_reading.h"
#include "operators/derived_table.h"
#include "row/row_values.h"

namespace relalg {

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
// of their leading values, as long as every row cut holds a value after the leading ones: a
// row's first values and the "," after them are then the same text in the source row as in the
// cut row, and no value holds a ",", so two rows with different leading values compare alike in
// both. A source row that ends after its leading values sorts before its longer neighbours,
// while its cut row, a "," after them, may sort after them ("a" < "a b" but "a,a" > "a b,a b").
std::size_t orderedLeadingColumns(const std::vector<std::size_t>& selection) {
  std::size_t leading = 0;
  while (leading < selection.size() && selection[leading] == leading) ++leading;
  return leading < selection.size() ? leading : 0;
}

// Keeps rows written one after the other into the arena as the blocks of lines they make there.
// Rows that arrive in the order of their first `leading` values end up in row order without
// repeats: only each run of rows sharing those values is put in order, once the next run begins,
// and written back over its own lines.
class LineCollector {
 public:
  explicit LineCollector(TextArena& arena) : arena_(arena) {}

  // Adds the row written at [row, end), its '\n' last.
  void add(Row row, const char* end) {
    if (!lines_.empty() && lines_.back().second == row) {
      lines_.back().second = end;
    } else {
      lines_.emplace_back(row, end);
    }
    ++count_;
  }

  // The same for rows in the order of their leading values, which, a "," after each, are the
  // row's first `leadLength` bytes.
  void addInRuns(Row row, const char* end, std::size_t leadLength) {
    if (!run_.empty() &&
        (leadLength != runLead_ || std::memcmp(row, run_.front(), leadLength) != 0))
      closeRun();
    add(row, end);
    if (run_.empty()) {
      runLead_ = leadLength;
      runBlock_ = lines_.size() - 1;
    }
    run_.push_back(row);
  }

  // The blocks of lines, and the number of rows they hold.
  std::vector<LineBlock> finish(std::size_t& count) {
    closeRun();
    count = count_;
    return std::move(lines_);
  }

 private:
  void closeRun() {
    if (run_.size() > 1) orderRun();
    run_.clear();
  }

  // Puts the open run's rows in order without repeats, where they lie.
  void orderRun() {
    // The rows of a run share their first runLead_ bytes, and so, mostly, their keys: they are
    // ordered by what follows, keyed on the eight bytes after the shared ones.
    std::size_t lead = runLead_;
    entries_.clear();
    for (Row row : run_) {
      entries_.emplace_back();
      entries_.back().key = rowKey(row + lead);
      entries_.back().row = row;
    }
    auto tailOrder = [lead](const RowEntry& a, const RowEntry& b) {
      if (a.key != b.key) return a.key < b.key ? -1 : 1;
      return compareRows(a.row + lead, b.row + lead);
    };
    std::sort(entries_.begin(), entries_.end(),
              [&](const RowEntry& a, const RowEntry& b) { return tailOrder(a, b) < 0; });
    auto last =
        std::unique(entries_.begin(), entries_.end(),
                    [&](const RowEntry& a, const RowEntry& b) { return tailOrder(a, b) == 0; });
    count_ -= static_cast<std::size_t>(entries_.end() - last);
    ordered_.clear();
    for (auto entry = entries_.begin(); entry != last; ++entry)
      ordered_.append(entry->row, rowLength(entry->row) + 1);
    // The run's lines start at its first row and end with the lines. Within one block of the
    // arena they are written over in order; a run that reaches into a later chunk of the arena
    // is cut from the blocks and written anew.
    char* start = const_cast<char*>(run_.front());
    if (runBlock_ + 1 != lines_.size()) {
      lines_.resize(runBlock_ + 1);
      lines_.back().second = start;
      if (lines_.back().first == start) lines_.pop_back();
      start = arena_.allocate(ordered_.size());
      lines_.emplace_back(start, start);
    }
    std::memcpy(start, ordered_.data(), ordered_.size());
    lines_.back().second = start + ordered_.size();
  }

  TextArena& arena_;
  std::vector<LineBlock> lines_;
  std::size_t count_ = 0;
  std::vector<Row> run_;      // the open run's rows, as written
  std::size_t runLead_ = 0;   // the length of their leading values
  std::size_t runBlock_ = 0;  // the block its first row lies in
  std::vector<RowEntry> entries_;
  std::string ordered_;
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

// The columns a projection cuts from each row of its source.
struct Cut {
  const std::vector<std::size_t>& selection;  // the source columns, in result order
  std::size_t needed;                         // the values to cut: up to the last one selected
  std::size_t leading;  // the selected columns that are the source's first ones (see above)
};

// The first row in row order that lacks a selected value, and how many values it holds.
struct ShortRow {
  Row row = nullptr;
  std::size_t found = 0;
};

// Writes the selected values of every row of `source`, joined by ",", one row after the other
// into the arena, and hands each to keep(row, end, leadLength) (leadLength: the bytes of its
// leading values, a "," after each). Once a short row is met, no further row is written. Returns
// the first short row in row order, if any.
template <typename Keep>
ShortRow cutRows(const Table& source, const Cut& cut, TextArena& arena, Keep&& keep) {
  const std::vector<std::size_t>& selection = cut.selection;
  std::size_t needed = cut.needed;
  std::size_t leading = cut.leading;
  ShortRow shortRow;
  source.rows.forEachRowWithValues(
      needed, [&](std::string_view text, const std::string_view* values, std::size_t found) {
        if (found < needed) {
          Row row = text.data();
          if (shortRow.row == nullptr || rowLess(row, shortRow.row)) shortRow = {row, found};
          return;
        }
        if (shortRow.row != nullptr) return;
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
        keep(row, written + 1, leadLength);
      });
  return shortRow;
}

[[noreturn]] void throwShortRow(const Table& source, const Cut& cut, ShortRow shortRow) {
  // The first selected column at or after the first one the row lacks.
  std::size_t missingColumn = shortRow.found;
  while (std::find(cut.selection.begin(), cut.selection.end(), missingColumn) ==
         cut.selection.end())
    ++missingColumn;
  throw EvaluationError("project: row " + quoted(rowText(shortRow.row)) + " of table " +
                        quoted(source.name) + " has no value for column " +
                        quoted(source.columns[missingColumn]) + " (column " +
                        std::to_string(missingColumn + 1) + ")");
}

// Applies when the source is in row order and the selection starts with its first columns and
// goes on past them: the source, visited in row order, gives rows in the order of their leading
// values, each run of rows sharing them is put in order where it lies, and the result holds its
// rows as its own lines in row order, read straight from them. A row that ends after its
// leading values could break that order, but it lacks a selected column (one lies after them)
// and is refused.
void projectInRuns(const Table& source, const Cut& cut, TextArena& arena, RowSet& result) {
  LineCollector lines(arena);
  ShortRow shortRow =
      cutRows(source, cut, arena, [&lines](Row row, const char* end, std::size_t leadLength) {
        lines.addInRuns(row, end, leadLength);
      });
  if (shortRow.row != nullptr) throwShortRow(source, cut, shortRow);
  std::size_t count = 0;
  std::vector<LineBlock> blocks = lines.finish(count);
  result.assignOrderedLines(std::move(blocks), count);
}

// Any other projection: the rows are kept like an input table's rows, the blocks of lines they
// make in the arena, so that a large result can be sorted by first byte (see
// first_byte_sort.h) instead of as a list.
void projectLines(const Table& source, const Cut& cut, TextArena& arena, RowSet& result) {
  LineCollector lines(arena);
  ShortRow shortRow = cutRows(
      source, cut, arena, [&lines](Row row, const char* end, std::size_t) { lines.add(row, end); });
  if (shortRow.row != nullptr) throwShortRow(source, cut, shortRow);
  std::size_t count = 0;
  for (const auto& [begin, end] : lines.finish(count)) result.insertLines(begin, end);
}

}  // namespace

std::string project(CallContext& context, const CallArguments& call) {
  TableCatalog& catalog = context.catalog;
  const ArgumentReading& reading = call.reading();
  std::string_view arguments = call.text();
  if (reading.sources.empty())
    throw EvaluationError("project needs a table name, got an empty text");
  std::string_view sourceName = reading.sources[0].in(arguments);
  Table& source = findSourceTable(catalog, "project", sourceName);
  std::string name = nextDerivedTableName(catalog);

  // Source columns outer, list entries inner: one result column per match.
  std::vector<std::size_t> selection;
  std::vector<std::string> columns, types;
  for (std::size_t column = 0; column < source.columns.size(); ++column) {
    for (TextRange entry : reading.columns) {
      if (source.columns[column] != entry.in(arguments)) continue;
      selection.push_back(column);
      columns.push_back(source.columns[column]);
      types.push_back(source.types[column]);
    }
  }
  if (selection.empty())
    throw EvaluationError("project: the list " + quoted(arguments) + " names no column of " +
                          quoted(sourceName) + "; " + listColumns(source));
  Table result = makeDerivedTable(name, std::move(columns), std::move(types));
  Cut cut{selection, *std::max_element(selection.begin(), selection.end()) + 1,
          orderedLeadingColumns(selection)};
  if (source.rows.isOrdered() && cut.leading > 0 && cut.needed > cut.leading) {
    projectInRuns(source, cut, catalog.arena(), result.rows);
  } else {
    projectLines(source, cut, catalog.arena(), result.rows);
  }
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
