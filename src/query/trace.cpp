/*
 * Turns each returned operator call into one line on the trace's stream and, in tables mode,
 * follows it with the first rows of the table the call made. callReturned works only from the
 * ReturnedCall it is handed and the mode fixed at construction, so nothing carries over from one
 * call to the next. Counts pass through groupedCount, directly or by way of rows.
 */
#include "query/trace.h"

#include <cstdio>
#include <cstring>

#include "base/quoted.h"
#include "base/split_fields.h"
#include "operators/operator_table.h"

namespace relalg {

namespace {

std::string rows(std::size_t count) {
  return groupedCount(count) + (count == 1 ? " row" : " rows");
}

}  // namespace

// The match is exact, so "Calls" gives nullopt, which stays distinct from kOff.
std::optional<TraceMode> traceModeFrom(const char* value) {
  if (value == nullptr || *value == '\0') return TraceMode::kOff;
  if (std::strcmp(value, "calls") == 0) return TraceMode::kCalls;
  if (std::strcmp(value, "tables") == 0) return TraceMode::kTables;
  return std::nullopt;
}

std::string groupedCount(std::size_t count) {
  std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets one at i = 1
    // (six left) and i = 4 (three left). Without i > 0, "123" would become ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

void CallTrace::callReturned(const ReturnedCall& returned) {
  const OperatorCall& call = returned.call;
  // Names, arguments and rows are shown as diagnostics show input text: no raw byte of another
  // encoding or control character reaches the terminal. The sources are shown up to the first
  // one that names no table.
  std::string line;
  appendShown(line, std::string(returned.result) + " = " + std::string(call.keyword()) + "(" +
                        std::string(call.arguments) + ")");
  line += "  ";
  std::size_t known = 0;
  while (known < returned.sources.size() && returned.sources[known].rows) ++known;
  for (std::size_t i = 0; i < known; ++i) {
    if (i > 0) line += call.info.traceSign;
    std::size_t count = *returned.sources[i].rows;
    // Only the last count carries the word, as in "1,234 + 40 rows"; with no known source nothing
    // is printed here.
    line += i + 1 < known ? groupedCount(count) : rows(count);
  }
  char time[32];
  std::snprintf(time, sizeof time, "  %.1f ms", returned.milliseconds);
  out_ << line << " -> " << rows(returned.rows) << time << '\n';

  const Table* made = returned.made;
  if (mode_ != TraceMode::kTables || made == nullptr) return;
  std::string text;
  appendShown(text, headerLine(*made));
  text += '\n';
  std::size_t count = returned.rows;
  std::size_t shown = 0;
  for (SetCursor row = made->rows.cursor(); row.more() && shown < kShownRows; row.next(), ++shown) {
    appendShown(text, rowText(row.entry().row));
    text += '\n';
  }
  // The test also keeps the unsigned subtraction from wrapping; 25 rows with 20 shown give "... 5
  // more rows".
  if (count > shown)
    text += "... " + groupedCount(count - shown) + " more " +
            (count - shown == 1 ? "row" : "rows") + "\n";
  out_ << text;
}

}  // namespace relalg
