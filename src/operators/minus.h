// The `minus` operator: the rows of A that are not rows of B, "A,B", compared as whole row texts,
// under the columns of A. Returns the new table's name.
//
// Checks: tables of different widths. SQL: EXCEPT; with different widths nothing of A goes.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string minus(CallContext& context, const CallArguments& arguments);
void reviewMinus(CallReview& review, const CallArguments& arguments);
SqlStepText minusSql(const SqlStepInput& input);

}  // namespace relalg
