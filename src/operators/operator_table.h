// The operators a query can call, one entry each: the one place an operator is known. Adding an
// operator is its file pair (its run function, its checks and its SQL step) and one entry in
// operator_table.cpp; everything else (the scan, the plan, the evaluation, the checks, the trace,
// relalg-sql, the help text) asks the entry. The table refuses to compile with an entry that
// lacks a run function, checks or a SQL step: they are references, which an entry must bind.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "operators/argument_reading.h"
#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

struct OperatorInfo {
  std::string_view keyword;
  // How it reads its argument text (see argument_reading.h).
  ArgumentForm form;
  // The call's form as the help text shows it, such as "union(A,B)".
  std::string_view usage;
  // How the trace writes the operator between its two tables ("" for one table).
  std::string_view traceSign;

  // What its calls read and name, for the plan, the checks and relalg-sql: the number of tables
  // a call reads (the first sources of its reading), and whether it gives its one source table
  // the reading's new name in place instead of making a table. A table renamed in place is read
  // under its new name by everything after the call.
  std::size_t tables;
  bool renamesSource;

  // Runs the call and returns the name of its result table. Throws EvaluationError.
  std::string (&run)(CallContext& context, const CallArguments& arguments);
  // Warns about what is valid in a call but probably not meant; runs before the call, and only
  // with warnings on.
  void (&review)(CallReview& review, const CallArguments& arguments);
  // The call as a step of relalg-sql's script; runs after relalg's operator ran the call on the
  // tables without rows.
  SqlStepText (&sql)(const SqlStepInput& input);
};

// Every operator, in the order the help text lists them.
std::span<const OperatorInfo> operatorTable();

// The entry whose keyword is `keyword` (exact case), or null.
const OperatorInfo* findOperator(std::string_view keyword);

}  // namespace relalg
