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
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

void CallTrace::beforeCall(const OperatorCall& call) {
  start_ = std::chrono::steady_clock::now();
  rowsIn_.clear();
  for (TextRange source : call.reading.sources) {
    Table* table = catalog_.findLatestTable(source.in(call.arguments));
    if (table == nullptr) break;
    rowsIn_.push_back(table->rows.countRows());
  }
}

void CallTrace::afterCall(const OperatorCall& call, std::string_view result) {
  Table* made = catalog_.findLatestTable(result);
  std::size_t rowsOut = made != nullptr ? made->rows.countRows() : 0;
  double milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();

  // Names, arguments and rows are shown as diagnostics show input text: no raw byte of another
  // encoding or control character reaches the terminal.
  std::string line;
  appendShown(line, std::string(result) + " = " + std::string(call.keyword()) + "(" +
                        std::string(call.arguments) + ")");
  line += "  ";
  for (std::size_t i = 0; i < rowsIn_.size(); ++i) {
    if (i > 0) line += call.info.traceSign;
    line += i + 1 < rowsIn_.size() ? groupedCount(rowsIn_[i]) : rows(rowsIn_[i]);
  }
  char time[32];
  std::snprintf(time, sizeof time, "  %.1f ms", milliseconds);
  out_ << line << " -> " << rows(rowsOut) << time << '\n';

  if (mode_ != TraceMode::kTables || made == nullptr) return;
  std::string header = made->name + "(";
  for (std::size_t i = 0; i < made->columns.size(); ++i)
    header += (i > 0 ? "," : "") + made->columns[i] + " " + made->types[i];
  header += ")";
  std::string text;
  appendShown(text, header);
  text += '\n';
  std::size_t count = made->rows.countRows();
  std::size_t shown = 0;
  for (SetCursor row = made->rows.cursor(); row.more() && shown < kShownRows; row.next(), ++shown) {
    appendShown(text, rowText(row.entry().row));
    text += '\n';
  }
  if (count > shown)
    text += "... " + groupedCount(count - shown) + " more " +
            (count - shown == 1 ? "row" : "rows") + "\n";
  out_ << text;
}

}  // namespace relalg
