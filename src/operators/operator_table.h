// The operators a query can call, one entry each: adding an operator is one file for its code
// and one line in operator_table.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "operators/argument_reading.h"
#include "operators/call_context.h"

namespace relalg {

// Which operator an entry is, for the code that treats each operator its own way (relalg-sql's
// translation, the checks); a switch over it must name every operator.
enum class OperatorKind { kProduct, kUnion, kMinus, kIntersect, kJoin, kProject, kRename, kSelect };

struct OperatorInfo {
  std::string_view keyword;
  OperatorKind kind;
  // How it reads its argument text (see argument_reading.h).
  ArgumentForm form;
  // Both tables must have as many columns (a warning otherwise): set operators.
  bool sameColumns;
  // The call's form as the help text shows it, such as "union(A,B)".
  std::string_view usage;
  // How the trace writes the operator between its two tables ("" for one table).
  std::string_view traceSign;
  // Runs the call and returns the name of its result table. Throws EvaluationError.
  std::string (*run)(CallContext& context, std::string arguments);
};

// Every operator, in the order the help text lists them.
std::span<const OperatorInfo> operatorTable();

// The entry whose keyword is `keyword` (exact case), or null.
const OperatorInfo* findOperator(std::string_view keyword);

}  // namespace relalg
