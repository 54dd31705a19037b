/*
 * Takes one table's rows out of another's. The evaluation filters the first table's rows by
 * whether the second holds the same row and puts the rest in a newly named table in the catalog;
 * the SQL step says the same as a set operation or a plain select.
 */
#include "operators/minus.h"

#include "operators/derived_table.h"
#include "operators/two_tables.h"
#include "storage/set_operations.h"

namespace relalg {

std::string minus(CallContext& context, const CallArguments& arguments) {
  TablePair sources = findTablePair(context.catalog, "minus", arguments);
  std::string name = nextDerivedTableName(context.catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);
  filterRows(sources.first->rows, sources.second->rows, Membership::kNotInB, result.rows);
  context.catalog.addTable(std::move(result));
  return name;
}

void reviewMinus(CallReview& review, const CallArguments& arguments) {
  reviewWholeRowComparison(review, arguments, "minus");
}

SqlStepText minusSql(const SqlStepInput& input) {
  const SqlRelation& left = *input.relations[0];
  // EXCEPT needs the same number of columns on both sides, so it is written only for equal widths.
  if (left.columns.size() == input.relations[1]->columns.size())
    return {setOperationSelect(input, " EXCEPT SELECT "), {}, true};
  // Rows of other widths never equal a row of the first table, so nothing of it goes.
  return {selectHead(left.distinct) +
              columnList(left, allColumns(left.columns.size()), input.output.columns, "") +
              fromClause(left),
          otherWidthNote(input) + ", so nothing is taken away", true};
}

}  // namespace relalg
