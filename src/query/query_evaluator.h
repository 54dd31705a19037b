// Runs the operator calls of a parsed query (query_tree.h) in order, each with its argument
// text: the text the scan left, with the names the inner calls returned in their places.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "query/query_tree.h"
#include "query/query_watch.h"

namespace relalg {

// Runs one operator call (its argument text, read once, is call.parsed) and returns its result
// table's name. Throws EvaluationError to stop the evaluation.
using OperatorRunner = std::function<std::string(const OperatorCall& call)>;

bool isOperatorName(std::string_view token);

// Runs every call of `tree` and returns the text the query leaves: normally the name of the
// table the outermost call produced. Throws EvaluationError for a ")" with no open call (after
// the calls before it ran) and for a call whose name is an operator keyword only once an inner
// call's result is joined to it, and passes on the errors of the operators, placed at the
// failing call's keyword. `watch`, when given, hears of every call (see query_watch.h).
std::string evaluateQuery(const QueryTree& tree, const OperatorRunner& runOperator,
                          const QueryWatch* watch = nullptr);

// Parses `query` and evaluates it: for callers that need nothing else of the tree.
std::string evaluateQuery(std::string_view query, const OperatorRunner& runOperator,
                          const QueryWatch* watch = nullptr);

}  // namespace relalg
