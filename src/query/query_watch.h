// What the evaluation of a query tells besides running operators, for the warnings, the errors
// that name their cause and the trace. Every member may be left empty; the evaluation then does
// no work for it.
//
// The views and references passed to a hook are valid only during the call.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/evaluation_error.h"
#include "operators/argument_reading.h"
#include "operators/call_arguments.h"
#include "operators/operator_table.h"
#include "query/query_tree.h"

namespace relalg {

// An operator call as the evaluation hands it over.
struct OperatorCall {
  std::size_t index;  // in QueryTree::calls
  const OperatorInfo& info;
  const CallArguments& parsed;     // the argument text, read once: what the operator gets
  std::string_view arguments;      // parsed.text()
  const ArgumentReading& reading;  // parsed.reading()
  std::size_t keywordPosition;     // in the query text
  std::size_t closePosition;       // of its ")"
  // Where the byte at an offset of `arguments` stands in the query text.
  std::function<std::size_t(std::size_t offset)> positionOf;

  std::string_view keyword() const { return info.keyword; }
};

struct QueryWatch {
  // Before an operator call runs, and after it returned its result's name.
  std::function<void(const OperatorCall&)> beforeCall;
  std::function<void(const OperatorCall&, std::string_view result)> afterCall;
  // A call that is no operator call, in the order of the ")" that closed it among the operator
  // calls, with the text of its name as the scan kept it (leading spaces gone, so "selct",
  // "Select", "select " or ""; inner calls' results in their places).
  std::function<void(const TextCall& call, std::string_view name)> otherCall;
  // After the last call, once for each call never closed, the outermost first.
  std::function<void(const UnclosedCall& call, std::string_view name)> unclosedCall;
  // Any error before it leaves the evaluation; it may change the message and the position.
  std::function<void(EvaluationError& error)> explainError;
};

}  // namespace relalg
