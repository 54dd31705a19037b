// The single left-to-right pass over a query text that runs its operator calls.
//
// Only "(", "," and ")" are special. A call whose name is an operator keyword (see
// operators/operator_table.h) (exact case, written directly before "(") is run as soon as its ")"
// is read, and the name of the table it returns takes the place of the whole call; any other call
// stays as text, with its arguments normalised. Tokens lose their leading spaces at every "(", ","
// and ")". The condition scan (condition/condition_evaluator.cpp) is a twin of this one with other
// keywords, no trimming and truth words in place of operator results.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "query/query_watch.h"

namespace relalg {

// Runs one operator: its keyword and its argument text in, its result table's name out. Throws
// EvaluationError to stop the evaluation.
using OperatorRunner = std::function<std::string(std::string_view keyword, std::string arguments)>;

bool isOperatorName(std::string_view token);

// Returns the text left in the current token at the end: normally the name of the table the
// outermost call produced. Throws EvaluationError for a ")" with no open call, and passes on the
// errors of the operators, placed at the failing call's keyword. `watch`, when given, hears of
// every call (see query_watch.h).
std::string evaluateQuery(std::string_view query, const OperatorRunner& runOperator,
                          const QueryWatch* watch = nullptr);

}  // namespace relalg
