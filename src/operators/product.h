// The `product` operator: the Cartesian product of two tables, "A,B": every row of A, ",", every
// row of B, under the columns of A then those of B. Returns the new table's name.
//
// Checks: pieces after the second table. SQL: a CROSS JOIN.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string product(CallContext& context, const CallArguments& arguments);
void reviewProduct(CallReview& review, const CallArguments& arguments);
SqlStepText productSql(const SqlStepInput& input);

}  // namespace relalg
