// The `union` operator: the rows of two tables, "A,B", as one set of row texts under the
// columns of A. Returns the new table's name. (`union` itself is a reserved word.)
//
// Checks: tables of different widths, whose rows come out in both shapes. SQL: UNION; tables of
// different widths are refused, as a SQL table cannot hold rows of both.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string union_(CallContext& context, const CallArguments& arguments);
void reviewUnion(CallReview& review, const CallArguments& arguments);
SqlStepText unionSql(const SqlStepInput& input);

}  // namespace relalg
