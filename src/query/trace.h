// The trace of a query's evaluation on standard error, asked for with RELALG_TRACE:
//   calls   one line per operator call, in the order the calls run: the name of the table it
//           made, the call with its argument text, the rows of its source tables and of its
//           result, and the time it took, such as
//           "tabl_3 = union(tabl_1,tabl_2)  1,234 + 40 rows -> 1,250 rows  0.8 ms"
//   tables  the same, and after each line the table the call made as the result is printed: its
//           header line and at most kShownRows rows, then how many more.
// Text from the input is shown as in diagnostics (base/quoted.h): bytes that are not UTF-8 and
// control characters as \xNN.
//
// The facts come from CallFacts (call_observer.h), as the page's tree of calls gets them: a
// call's time is its own work, without the counting of its sources' and its result's rows
// (which puts them in row order). Without a trace nothing of this runs.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "query/call_observer.h"

namespace relalg {

enum class TraceMode { kOff, kCalls, kTables };

// The mode a RELALG_TRACE value (null when unset) asks for: unset or empty is kOff; nothing for
// a value that is none of "calls" and "tables".
std::optional<TraceMode> traceModeFrom(const char* value);

class CallTrace : public CallObserver {
 public:
  static constexpr std::size_t kShownRows = 20;

  CallTrace(TraceMode mode, std::ostream& out) : mode_(mode), out_(out) {}

  void callReturned(const ReturnedCall& call) override;

 private:
  TraceMode mode_;
  std::ostream& out_;
};

// A count with "," between groups of three digits: 1234567 gives "1,234,567".
std::string groupedCount(std::size_t count);

}  // namespace relalg
