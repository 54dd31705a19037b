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

// What an operator does, for the code that treats one operator apart from the others.
enum class OperatorKind { kProduct, kUnion, kMinus, kIntersect, kJoin, kProject, kRename, kSelect };

struct OperatorInfo {
  std::string_view keyword;
  OperatorKind kind;
  // How it reads its argument text (see argument_reading.h).
  ArgumentForm form;
  // Both tables must have as many columns (a warning otherwise): set operators.
  bool sameColumns;
  // How the trace writes the operator between its two tables ("" for one table).
  std::string_view traceSign;
  // Runs the call and returns the name of its result table. Throws EvaluationError.
  std::string (*run)(CallContext& context, std::string arguments);
  // What the help text adds after the call's form ("" for nothing).
  std::string_view helpNote;
};

// Every operator, in the order the help text and the messages list them.
std::span<const OperatorInfo> operatorTable();

// How a call of the operator is written, such as "select(T,condition)".
std::string callForm(const OperatorInfo& info);

// The entry whose keyword is `keyword` (exact case), or null.
const OperatorInfo* findOperator(std::string_view keyword);

}  // namespace relalg
