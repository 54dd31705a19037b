// The `project` operator: keeps some columns of a table, "T,c1,c2,...". The result has the
// matched columns in the source's column order, each once per list entry that names it.
// Returns the new table's name.
//
// Checks: list entries that name no column. SQL: SELECT DISTINCT of the matched columns; both are
// in project_step.cpp.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string project(CallContext& context, const CallArguments& call);
void reviewProject(CallReview& review, const CallArguments& arguments);
SqlStepText projectSql(const SqlStepInput& input);

}  // namespace relalg
