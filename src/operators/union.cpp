/*
 * Merges the rows of two tables into a new derived table, warns when their widths differ, and
 * writes the step as a SQL UNION. Differing widths are treated in three ways: evaluation goes
 * ahead, the review warns, and the SQL step throws.
 */
#include "operators/union.h"

#include "base/quoted.h"
#include "base/quoted_excerpt.h"
#include "operators/derived_table.h"
#include "operators/two_tables.h"
#include "sql_text/export_refusal.h"
#include "storage/set_operations.h"

namespace relalg {

std::string union_(CallContext& context, const CallArguments& arguments) {
  TablePair sources = findTablePair(context.catalog, "union", arguments);
  std::string name = nextDerivedTableName(context.catalog);
  // Columns and types come from the first table alone; with widths 2 and 3, a row of 3 values
  // still lands under 2 columns.
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);
  mergeRows(sources.first->rows, sources.second->rows, context.resultOnlyShown, result.rows);
  context.catalog.addTable(std::move(result));
  return name;
}

void reviewUnion(CallReview& review, const CallArguments& arguments) {
  std::optional<ReviewedPair> pair = reviewTwoTables(review, arguments, "union");
  // Differing column names or types draw no warning here, since just the number of columns is
  // compared.
  if (!pair || pair->first->columns.size() == pair->second->columns.size()) return;
  review.warnAtKeyword("union of tables of different widths, " + pairWidths(*pair) +
                       ": rows of both shapes come out under the columns of " +
                       quotedExcerpt(pair->firstName));
}

SqlStepText unionSql(const SqlStepInput& input) {
  const SqlRelation& left = *input.relations[0];
  const SqlRelation& right = *input.relations[1];
  if (left.columns.size() != right.columns.size())
    throw ExportRefusal("union: " + quoted(input.arguments.source(0)) + " has " +
                        std::to_string(left.columns.size()) + " columns and " +
                        quoted(input.arguments.source(1)) + " has " +
                        std::to_string(right.columns.size()) +
                        "; relalg keeps the rows of both under the first one's columns, which " +
                        "a SQL table cannot hold");
  // UNION without ALL drops duplicate rows, so the step is distinct even if neither relation was.
  return {setOperationSelect(input, " UNION SELECT "), {}, true};
}

}  // namespace relalg
