/*
 * Supplies the review and SQL pieces that operators on two tables have in common. The review
 * helpers build on one another: the pair is looked up first, and its widths are then compared and
 * put into words. The SQL helpers work from the relations of the step instead, and leave it to
 * their caller to compare the widths.
 */
#include "operators/two_tables.h"

#include "base/quoted_excerpt.h"
#include "sql_text/dialect.h"

namespace relalg {

namespace {

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

}  // namespace

std::optional<ReviewedPair> reviewTwoTables(CallReview& review, const CallArguments& arguments,
                                            std::string_view keyword) {
  const ArgumentReading& reading = arguments.reading();
  // Runs before the tables are looked up, so extra pieces are reported even when a name finds no
  // table. For "A,B,C,D" the pieces are joined again as "C,D", and the warning points at C.
  if (!reading.ignored.empty()) {
    std::string ignored;
    for (TextRange piece : reading.ignored) {
      if (!ignored.empty()) ignored += ',';
      ignored += arguments.in(piece);
    }
    review.warnAt(
        std::string(keyword) + " takes two tables; " + quotedExcerpt(ignored) + " is ignored",
        reading.ignored.front().offset);
  }
  if (reading.sources.size() < 2) return std::nullopt;
  // The names are views and the tables are pointers, so the pair must not outlive what they refer
  // to.
  ReviewedPair pair{arguments.source(0), arguments.source(1), nullptr, nullptr};
  pair.first = review.table(pair.firstName);
  pair.second = review.table(pair.secondName);
  if (pair.first == nullptr || pair.second == nullptr) return std::nullopt;
  return pair;
}

std::string pairWidths(const ReviewedPair& pair) {
  // Dereferences both tables, so the pair must have passed the null checks in reviewTwoTables.
  return quotedExcerpt(pair.firstName) + " (" + plural(pair.first->columns.size(), "column") +
         ") and " + quotedExcerpt(pair.secondName) + " (" +
         plural(pair.second->columns.size(), "column") + ")";
}

void reviewWholeRowComparison(CallReview& review, const CallArguments& arguments,
                              std::string_view keyword) {
  std::optional<ReviewedPair> pair = reviewTwoTables(review, arguments, keyword);
  if (!pair || pair->first->columns.size() == pair->second->columns.size()) return;
  review.warnAtKeyword(std::string(keyword) + " of tables of different widths, " +
                       pairWidths(*pair) +
                       ": rows are compared as whole texts, whatever the columns");
}

std::string setOperationSelect(const SqlStepInput& input, std::string_view operation) {
  const SqlRelation& left = *input.relations[0];
  const SqlRelation& right = *input.relations[1];
  // The operation text brings the second SELECT keyword with it. SQL names the result's columns
  // after the first SELECT, so the right side keeps its own names.
  return "SELECT " + columnList(left, allColumns(left.columns.size()), input.output.columns, "") +
         fromClause(left) + std::string(operation) +
         columnList(right, allColumns(right.columns.size()), right.columns, "") + fromClause(right);
}

std::string otherWidthNote(const SqlStepInput& input) {
  // The second relation's width comes first. The sentence holds only for differing widths, which
  // the caller must make sure of.
  return "a row of " + std::to_string(input.relations[1]->columns.size()) +
         " values is never a row of " + std::to_string(input.relations[0]->columns.size());
}

}  // namespace relalg
