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

// Runs one operator: its keyword and its argument text in, its result table's name out.
// `outermost` tells that no call is open around this one and the query holds nothing before it
// (but leading spaces) or after it: its result's name is the query's result, used for nothing
// but being shown, and the tables it reads are read for the last time by operators (the output
// may still show one of them when it shares the result's name). Throws EvaluationError to stop the
// evaluation.
using OperatorRunner =
    std::function<std::string(std::string_view keyword, std::string arguments, bool outermost)>;

bool isOperatorName(std::string_view token);

// Called after each operator call with the position of its ")" in the query and the text of the
// calls still open, which holds the call's result name.
using OperatorObserver = std::function<void(std::size_t position, std::string_view pending)>;

// Returns the text left in the current token at the end: normally the name of the table the
// outermost call produced. Throws EvaluationError for a ")" with no open call, and passes on the
// errors of the operators, placed at the failing call's keyword. `watch`, when given, hears of
// every call (see query_watch.h).
std::string evaluateQuery(std::string_view query, const OperatorRunner& runOperator,
                          const OperatorObserver& afterOperator = {},
                          const QueryWatch* watch = nullptr);

}  // namespace relalg
