/*
 * Builds the intersection as a new table by filtering the first table's rows against the second's,
 * and writes the same operation as SQL for a translated step.
 */
#include "operators/intersect.h"

#include "operators/derived_table.h"
#include "operators/two_tables.h"
#include "storage/set_operations.h"

namespace relalg {

std::string intersect(CallContext& context, const CallArguments& arguments) {
  TablePair sources = findTablePair(context.catalog, "intersect", arguments);
  // Taken after the look-up, so a call that throws for a missing table uses up no number.
  std::string name = nextDerivedTableName(context.catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);
  filterRows(sources.first->rows, sources.second->rows, Membership::kInB, result.rows);
  context.catalog.addTable(std::move(result));
  return name;
}

void reviewIntersect(CallReview& review, const CallArguments& arguments) {
  reviewWholeRowComparison(review, arguments, "intersect");
}

SqlStepText intersectSql(const SqlStepInput& input) {
  const SqlRelation& left = *input.relations[0];
  // SQL's INTERSECT needs equal column counts on both sides, so widths 2 and 3 take the WHERE
  // FALSE query below, which still has the first table's columns.
  if (left.columns.size() == input.relations[1]->columns.size())
    return {setOperationSelect(input, " INTERSECT SELECT "), {}, true};
  // Rows of other widths never equal a row of the first table, so nothing is kept.
  return {"SELECT " + columnList(left, allColumns(left.columns.size()), input.output.columns, "") +
              fromClause(left) + " WHERE FALSE",
          otherWidthNote(input) + ", so nothing is kept", true};
}

}  // namespace relalg
