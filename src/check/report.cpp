/*
 * Writes verdicts as text, JSON or CSV, and builds the input file of a counterexample. The header
 * comes from a separate call that must precede the first verdict; each verdict is then dispatched
 * on the format and written straight to the stream. The text form ends early for verdicts without
 * a counterexample, and otherwise prints tables, results, calls and hints in turn. The schema is
 * matched to a database's tables by index throughout.
 */
#include "check/report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/json_text.h"
#include "base/quoted.h"
#include "diagnostics/messages.h"

namespace relalg {

namespace {

std::string shown(std::string_view text) {
  std::string out;
  appendShown(out, text);
  return out;
}

// Gives name and type pairs split by commas without a space, as in (name type,name type); no
// columns give ().
std::string columnList(const std::vector<MemoryTables::Column>& columns) {
  std::string text = "(";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += ',';
    text += columns[i].name + " " + columns[i].type;
  }
  return text + ")";
}

// The lines of a result: its column list, then its rows.
std::vector<std::string> resultLines(const QueryResult& result) {
  std::vector<std::string> lines{shown(columnList(result.columns))};
  for (const std::string& row : result.rows) lines.push_back(shown(row));
  // The marker keeps an empty result from looking like output that was cut off after the column
  // list.
  if (result.rows.empty()) lines.emplace_back("(no rows)");
  return lines;
}

// Two blocks of lines side by side, the first padded to its widest line.
void sideBySide(std::ostream& out, std::vector<std::string> left, std::vector<std::string> right) {
  // The width is measured before the blocks are made equally long. Both blocks are taken by value
  // because they are resized here.
  std::size_t width = 0;
  for (const std::string& line : left) width = std::max(width, line.size());
  const std::size_t lines = std::max(left.size(), right.size());
  left.resize(lines);
  right.resize(lines);
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line = "  " + left[i];
    // The gap is four spaces past the widest left line: with a width of 6, a left line of 4 bytes
    // is followed by 6 spaces. The subtraction cannot wrap, since no left line is longer than the
    // width. An empty right line adds no trailing spaces.
    if (!right[i].empty()) line += std::string(width - left[i].size() + 4, ' ') + right[i];
    out << line << '\n';
  }
}

// A field is quoted only if it holds a comma, a quote or a line break; inside, each quote is
// doubled, so a"b becomes "a""b".
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string rowsWord(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

}  // namespace

void Report::begin() {
  // Only CSV has a header, so for text and JSON this call writes nothing.
  if (format_ == ReportFormat::kCsv) out_ << "file,verdict,rows,seconds,searched\n";
}

void Report::add(const Verdict& verdict) {
  switch (format_) {
    case ReportFormat::kText:
      addText(verdict);
      break;
    case ReportFormat::kJson:
      addJson(verdict);
      break;
    case ReportFormat::kCsv:
      addCsv(verdict);
      break;
  }
  first_ = false;
}

void Report::addText(const Verdict& verdict) {
  // The blank line goes before each verdict but the first, so the output neither starts nor ends
  // with a separator.
  if (!first_) out_ << '\n';
  out_ << shown(verdict.path) << ": " << verdictWord(verdict.kind) << '\n';
  switch (verdict.kind) {
    case VerdictKind::kError:
      return;  // the error is on standard error
    case VerdictKind::kEquivalent:
      out_ << "Both give the same rows on every database: each is a union of conjunctive queries, "
              "and each conjunctive query of either maps into one of the other.\n";
      return;
    case VerdictKind::kNoDifferenceFound:
      out_ << "No database on which the rows differ was found. Searched: " << verdict.searched
           << ".\n";
      return;
    case VerdictKind::kColumnsDiffer:
      out_ << "The results' columns differ:\n";
      sideBySide(out_, {"answer", shown(columnList(verdict.answerResult.columns))},
                 {shown(verdict.path), shown(columnList(verdict.queryResult.columns))});
      return;
    case VerdictKind::kDiffers:
      break;
  }
  // Only a verdict of kind kDiffers gets this far, and it must carry a counterexample, which is
  // dereferenced here without a test.
  const Database& database = *verdict.counterexample;
  out_ << "A counterexample of " << rowsWord(database.rowCount())
       << (verdict.fromGiven ? ", taken from the given tables" : "")
       << "; without any one of them the results agree.\n\nTables:\n";
  // Empty tables are left out and covered by one closing line, which is printed only if at least
  // one was skipped.
  bool someEmpty = false;
  for (std::size_t t = 0; t < schema_.size(); ++t) {
    someEmpty = someEmpty || database.tables[t].empty();
    if (database.tables[t].empty()) continue;
    out_ << "  " << shown(schema_[t].schemaLine) << '\n';
    for (const std::string& row : database.tables[t]) out_ << "  " << shown(row) << '\n';
  }
  if (someEmpty) out_ << "  (every other table has no rows)\n";
  out_ << "\nResults:\n";
  std::vector<std::string> left = resultLines(verdict.answerResult);
  std::vector<std::string> right = resultLines(verdict.queryResult);
  // The headings go in as ordinary first lines, so they count towards the width of the left block
  // and stay aligned with the columns below.
  left.insert(left.begin(), "answer");
  right.insert(right.begin(), shown(verdict.path));
  sideBySide(out_, left, right);
  out_ << "\nThe answer's calls:\n" << verdict.answerTrace;
  out_ << "\nThe calls of " << shown(verdict.path) << ":\n" << verdict.queryTrace;
  // Without hints the report ends after the calls, with no empty heading.
  if (verdict.hints.empty()) return;
  bool one = verdict.hints.size() == 1;
  out_ << "\nHints: " << (one ? "a single edit" : "single edits") << " of " << shown(verdict.path)
       << (one ? " that agrees" : " that agree")
       << " with the answer on every database searched:\n";
  for (const Hint& hint : verdict.hints) out_ << queryContext(hint.query, hint.position);
}

// Each verdict is a complete object on its own line, with no array around them, so a reader can
// take the output line by line. An error verdict gets a line too, but the error's text is not in
// it.
void Report::addJson(const Verdict& verdict) {
  out_ << "{\"file\": " << jsonString(verdict.path)
       << ", \"verdict\": " << jsonString(verdictWord(verdict.kind)) << ", \"rows\": ";
  if (verdict.counterexample) {
    out_ << '[';
    bool firstRow = true;
    // Rows of all tables go into one flat array, so each carries its table's name, looked up by
    // the row's table index.
    for (const PlacedRow& row : verdict.counterexample->placedRows()) {
      out_ << (firstRow ? "" : ", ") << "{\"table\": " << jsonString(schema_[row.table].name)
           << ", \"row\": " << jsonString(row.row) << '}';
      firstRow = false;
    }
    out_ << ']';
  } else {
    out_ << "null";
  }
  out_ << ", \"seconds\": " << secondsText(verdict.seconds) << ", \"searched\": "
       << (verdict.kind == VerdictKind::kNoDifferenceFound ? jsonString(verdict.searched)
                                                           : std::string("null"))
       << ", \"hints\": [";
  for (std::size_t i = 0; i < verdict.hints.size(); ++i)
    out_ << (i > 0 ? ", " : "") << jsonString(verdict.hints[i].query);
  out_ << "]}\n";
}

// Fields that do not apply stay empty between their commas, which keeps five columns on each line.
// The path and the search description can hold commas, so they go through the quoting.
void Report::addCsv(const Verdict& verdict) {
  out_ << csvField(verdict.path) << ',' << verdictWord(verdict.kind) << ','
       << (verdict.counterexample ? std::to_string(verdict.counterexample->rowCount()) : "") << ','
       << secondsText(verdict.seconds) << ','
       << (verdict.kind == VerdictKind::kNoDifferenceFound ? csvField(verdict.searched) : "")
       << '\n';
}

// Line breaks at the query's end are stripped first, so exactly one empty line follows it however
// the query text ended. Unlike in the text report, a table without rows still gets its schema
// line, so the file declares each table the query may name.
std::string counterexampleInput(const std::string& query, const Schema& schema,
                                const Database& database) {
  std::string text = query;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  text += "\n\n";
  for (std::size_t t = 0; t < schema.size(); ++t) {
    text += schema[t].schemaLine + '\n';
    for (const std::string& row : database.tables[t]) text += row + '\n';
    // The empty line separates tables and is left out after the last one.
    if (t + 1 < schema.size()) text += '\n';
  }
  return text;
}

}  // namespace relalg
