// join's checks and SQL step (join.h), beside its evaluation in join.cpp.
#include "base/quoted_excerpt.h"
#include "operators/join.h"
#include "operators/two_tables.h"
#include "sql_text/dialect.h"

namespace relalg {

void reviewJoin(CallReview& review, const CallArguments& arguments) {
  std::optional<ReviewedPair> pair = reviewTwoTables(review, arguments, "join");
  if (!pair) return;
  for (const std::string& column : pair->second->columns)
    if (pair->first->columnIndex(column) >= 0) return;
  review.warnAtKeyword("join of " + quotedExcerpt(pair->firstName) + " and " +
                       quotedExcerpt(pair->secondName) +
                       ": no column name is shared, so every pair of rows is kept, as in product");
}

SqlStepText joinSql(const SqlStepInput& input) {
  const Table& first = *input.tables[0];
  const Table& second = *input.tables[1];
  const SqlRelation& left = *input.relations[0];
  const SqlRelation& right = *input.relations[1];
  const std::vector<std::string>& names = input.output.columns;
  // As relalg joins: all of A's columns, then B's whose names A lacks; each name both have is
  // compared on its first column in each.
  std::vector<std::size_t> rightPicks;
  std::string condition;
  // Two rows of B that a row of A meets differ in a column left out only where B repeats a
  // shared name: only then can two pairs give one row.
  bool repeatsShared = false;
  for (std::size_t j = 0; j < second.columns.size(); ++j) {
    int i = first.columnIndex(second.columns[j]);
    if (i < 0) {
      rightPicks.push_back(j);
    } else if (second.columnIndex(second.columns[j]) != static_cast<int>(j)) {
      repeatsShared = true;
    } else {
      if (!condition.empty()) condition += " AND ";
      condition += "\"t1\"." + quoteIdentifier(left.columns[static_cast<std::size_t>(i)]) +
                   std::string(byteOrder(input.dialect)) + " = \"t2\"." +
                   quoteIdentifier(right.columns[j]);
    }
  }
  std::vector<std::string> leftNames(names.begin(), names.begin() + left.columns.size());
  std::vector<std::string> rightNames(names.begin() + left.columns.size(), names.end());
  std::string select = selectHead(left.distinct && right.distinct && !repeatsShared) +
                       columnList(left, allColumns(left.columns.size()), leftNames, "\"t1\"");
  if (!rightPicks.empty()) select += ", " + columnList(right, rightPicks, rightNames, "\"t2\"");
  select += fromClause(left) + " AS \"t1\"";
  if (condition.empty())
    select += " CROSS JOIN " + quoteIdentifier(right.identifier) + " AS \"t2\"";
  else
    select += " JOIN " + quoteIdentifier(right.identifier) + " AS \"t2\" ON " + condition;
  std::string note;
  if (names.size() == left.columns.size() + right.columns.size())
    note = "no column name is shared, so every pair of rows is kept";
  return {std::move(select), std::move(note), true};
}

}  // namespace relalg
