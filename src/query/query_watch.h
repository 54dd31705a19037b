// What a query scan tells besides running operators, for the warnings, the errors that name their
// cause and the trace. Every member may be left empty; the scan then does no work for it.
//
// The views passed to a hook are valid only during the call.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/evaluation_error.h"

namespace relalg {

// An operator call as the scan hands it over.
struct OperatorCall {
  std::string_view keyword;
  std::string_view arguments;   // the argument text the operator gets
  std::size_t keywordPosition;  // in the query text
  std::size_t closePosition;    // of its ")"
};

// Where a call that is no operator call stands.
enum class CallPlace {
  kTable,         // where a table is expected: outside every call, or an operator's argument
  kCondition,     // in the condition of a select (after its first ",")
  kRenameTarget,  // after the first "," of a rename, where "N(c1,c2,...)" belongs
};

struct QueryWatch {
  // Before an operator call runs, and after it returned its result's name.
  std::function<void(const OperatorCall&)> beforeCall;
  std::function<void(const OperatorCall&, std::string_view result)> afterCall;
  // A call that is no operator call closed: its name as the scan kept it (leading spaces gone,
  // so "selct", "Select", "select " or ""), where that name starts in the query, and its place.
  std::function<void(std::string_view name, std::size_t position, CallPlace place)> otherCall;
  // At the end of the text, once for each call never closed, the outermost first.
  std::function<void(std::string_view name, std::size_t position)> unclosedCall;
  // Any error before it leaves the scan; it may change the message and the position.
  std::function<void(EvaluationError& error)> explainError;
};

}  // namespace relalg
