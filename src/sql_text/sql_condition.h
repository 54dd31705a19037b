// A select condition as a SQL boolean expression over the source table's columns.
//
// The condition is compiled against the source table exactly as relalg compiles it for a select
// (condition/condition_code.h), so the expression follows relalg's own reading of the text,
// quirks included: only keyword calls whose outcome depends on the row are left, each a
// comparison, AND, OR or NOT; every other part of the text is already settled. A truth word
// that a comparison reads as a text becomes CASE WHEN ... THEN 'true' ELSE 'false' END (or the
// column named "true" or "false" where the table has one). An operand that names no column is
// a string literal. Rows are whole (every row has a value for every column), so no step can
// fail on a row.
//
// No value is ever NULL, so the logic is two-valued: NOT is pushed into the comparisons (NOT
// of EQ is <>, NOT of AND is OR of the NOTs) and chains of AND or OR are written flat, which
// keeps the expression shallow; engines limit how deep one may nest (SQLite's parser takes
// about 95 nested parentheses).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/table.h"
#include "condition/condition_syntax.h"
#include "sql_text/dialect.h"

namespace relalg {

struct SqlCondition {
  enum class Kind { kAlways, kNever, kExpression };
  Kind kind = Kind::kNever;
  std::string expression;  // for kExpression
};

// `columns` holds the SQL reference of each column of `source`, in order. Throws
// EvaluationError with relalg's message for a malformed condition (relalg reports it on the
// first row it meets), and ExportRefusal for a literal the dialect cannot store or a condition
// that nests deeper than the limits below.
SqlCondition conditionToSql(const Table& source, const ConditionSyntax& condition,
                            const std::vector<std::string>& columns, Dialect dialect);

// The deepest nest of keyword calls, whose outcome depends on the row, that is followed.
inline constexpr std::size_t kDeepestConditionCalls = 2000;
// The deepest SQL expression written, in nested parenthesised groups (a CASE counts three).
inline constexpr std::size_t kDeepestSqlCondition = 60;

}  // namespace relalg
