/*
 * Turns the start and return events of a run's operator calls into records, then into one JSON
 * text. A start appends a record with what is known beforehand, and the matching return completes
 * the last record in place. Writing the JSON changes nothing, so a run that stopped inside a call
 * still gives a well-formed text, with that call marked as not returned.
 */
#include "call_recorder.h"

#include <cstdio>

#include "base/json_text.h"
#include "operators/operator_table.h"
#include "row/row.h"

namespace relalg {

void CallRecorder::callStarts(const OperatorCall& call, const std::vector<SourceRows>& sources) {
  Call& recorded = calls_.emplace_back();
  recorded.keyword = call.keyword();
  recorded.arguments = call.arguments;
  recorded.keywordPosition = call.keywordPosition;
  recorded.closePosition = call.closePosition;
  recorded.sign = call.info.traceSign;
  for (const SourceRows& source : sources)
    recorded.sources.push_back({std::string(source.name), source.rows});
}

void CallRecorder::callReturned(const ReturnedCall& returned) {
  // Needs an earlier callStarts: on an empty list back() is undefined.
  Call& call = calls_.back();
  call.returned = true;
  call.milliseconds = returned.milliseconds;
  call.result = returned.result;
  // With no table made, the header stays empty, the row count 0 and the first rows empty; json()
  // still writes all three.
  if (returned.made == nullptr) return;
  call.header = headerLine(*returned.made);
  call.rows = returned.rows;
  // Only the texts are capped: a result of 500 rows keeps rows at 500 and stores 20 texts.
  for (SetCursor row = returned.made->rows.cursor();
       row.more() && call.firstRows.size() < kShownRows; row.next())
    call.firstRows.emplace_back(rowText(row.entry().row));
}

std::string CallRecorder::json() const {
  std::string out = "{\"calls\":[";
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    const Call& call = calls_[i];
    out += i > 0 ? ",{" : "{";
    out += "\"keyword\":";
    appendJsonString(out, call.keyword);
    out += ",\"arguments\":";
    appendJsonString(out, call.arguments);
    out += ",\"from\":" + std::to_string(call.keywordPosition);
    out += ",\"to\":" + std::to_string(call.closePosition);
    out += ",\"sources\":[";
    for (std::size_t s = 0; s < call.sources.size(); ++s) {
      out += s > 0 ? ",{\"name\":" : "{\"name\":";
      appendJsonString(out, call.sources[s].name);
      out += ",\"rows\":";
      // Tests whether a count is present, not its value, so an empty table gives 0 and not null.
      out += call.sources[s].rows ? std::to_string(*call.sources[s].rows) : "null";
      out += '}';
    }
    out += "],\"sign\":";
    appendJsonString(out, call.sign);
    out += ",\"returned\":";
    out += call.returned ? "true" : "false";
    if (call.returned) {
      out += ",\"result\":";
      appendJsonString(out, call.result);
      out += ",\"header\":";
      appendJsonString(out, call.header);
      out += ",\"rows\":" + std::to_string(call.rows);
      out += ",\"firstRows\":[";
      for (std::size_t r = 0; r < call.firstRows.size(); ++r) {
        if (r > 0) out += ',';
        appendJsonString(out, call.firstRows[r]);
      }
      char time[32];
      // Three decimals, so 1.23456 becomes 1.235; snprintf cuts a longer text to fit the buffer.
      std::snprintf(time, sizeof time, "%.3f", call.milliseconds);
      out += "],\"ms\":";
      out += time;
    }
    out += '}';
  }
  return out + "]}";
}

}  // namespace relalg
