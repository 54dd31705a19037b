// What the operators of two tables, "A,B" (product, union, minus, intersect, join), share beside
// finding their tables (derived_table.h): the start of their checks, the width warnings of the
// operators that compare whole rows, and the SQL of a set operation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "operators/call_review.h"
#include "operators/sql_step.h"

namespace relalg {

// The two tables of a call, as its checks see them.
struct ReviewedPair {
  std::string_view firstName;
  std::string_view secondName;
  const Table* first;
  const Table* second;
};

// Warns about the pieces after the second, which `keyword` ignores; then the two tables, or
// nothing when the text names fewer or a name finds no table (the call then fails itself).
std::optional<ReviewedPair> reviewTwoTables(CallReview& review, const CallArguments& arguments,
                                            std::string_view keyword);

// `"A" (2 columns) and "B" (3 columns)`: the widths of the pair, for a warning.
std::string pairWidths(const ReviewedPair& pair);

// The checks of minus and intersect: tables of different widths, whose rows are compared as
// whole texts.
void reviewWholeRowComparison(CallReview& review, const CallArguments& arguments,
                              std::string_view keyword);

// A set operation of two relations of one width: `SELECT ... FROM "A" <operation> SELECT ...
// FROM "B"`, the columns named as the result's. `operation` is " UNION SELECT " and the like.
std::string setOperationSelect(const SqlStepInput& input, std::string_view operation);

// "a row of 3 values is never a row of 2": why rows of the second relation never equal one of
// the first when their widths differ (no value holds a ",").
std::string otherWidthNote(const SqlStepInput& input);

}  // namespace relalg
