// The `join` operator: the natural join of two tables, "A,B". Returns the new table's name.
//
// The result's columns are those of A, then those of B whose names A lacks, each with its type.
// A row of A and a row of B make a row when, for every column name the two tables share, their
// values in that column are the same text (byte for byte; where a table repeats a name, its first
// column of that name counts). The row made is A's row text, then the values of B's row that do
// not stand in a column whose name A has, each after a ",": with no shared name that is A's row,
// ",", B's row, as `product` makes it, and when every column of B is shared it is A's row alone.
// Rows are a set: pairs that make the same text give one row.
//
// A row of either table that has no value for a shared column is an error, whether or not the
// other table holds a row it could pair with.
//
// Checks: tables that share no column name (every pair kept). SQL: a JOIN on the shared names, or a
// CROSS JOIN; both are in join_step.cpp.
#pragma once

#include <string>

#include "operators/call_arguments.h"
#include "operators/call_context.h"
#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

std::string join(CallContext& context, const CallArguments& arguments);
void reviewJoin(CallReview& review, const CallArguments& arguments);
SqlStepText joinSql(const SqlStepInput& input);

}  // namespace relalg
