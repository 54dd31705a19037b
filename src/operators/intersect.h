// The `intersect` operator: the rows of A that are also rows of B, "A,B", compared as whole row
// texts, under the columns of A. Returns the new table's name.
//
// Checks: tables of different widths. SQL: INTERSECT; with different widths nothing is kept.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string intersect(CallContext& context, const CallArguments& arguments);
void reviewIntersect(CallReview& review, const CallArguments& arguments);
SqlStepText intersectSql(const SqlStepInput& input);

}  // namespace relalg
