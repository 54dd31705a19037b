// The `select` operator: the rows of a table that satisfy a condition, "T,condition". The text
// is cut at its first ","; without one, the whole text is both the name and the condition.
// Returns the new table's name.
//
// Checks: no condition, and whatever the condition review finds. SQL: a WHERE clause translated
// from the condition's tree (sql_text/sql_condition.h).
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string select(CallContext& context, const CallArguments& arguments);
void reviewSelect(CallReview& review, const CallArguments& arguments);
SqlStepText selectSql(const SqlStepInput& input);

}  // namespace relalg
