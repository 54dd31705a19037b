// The `rename` operator: gives an existing table a new name and new column names in place,
// "T,N(c1,c2,...)"; a shorter list renames only the first columns. Makes no new table and
// returns the new name.
//
// Checks: a new name that a table has already. SQL: the table's relation under new column names.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string rename(CallContext& context, const CallArguments& call);
void reviewRename(CallReview& review, const CallArguments& arguments);
SqlStepText renameSql(const SqlStepInput& input);

}  // namespace relalg
