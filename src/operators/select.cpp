/*
 * Filters a table's rows by a condition into a new derived table, checks the condition for the
 * review, and translates it into a WHERE clause. For evaluation, a compiled condition is wrapped
 * in a judge that the row filter consults. The judge holds back evaluation errors until the filter
 * is done, and the result enters the catalog after that, so a failed select adds no table.
 */
#include "operators/select.h"

#include <string>

#include "base/evaluation_error.h"
#include "base/quoted_excerpt.h"
#include "condition/condition_evaluator.h"
#include "operators/derived_table.h"
#include "sql_text/sql_condition.h"
#include "storage/row_filter.h"

namespace relalg {

namespace {

// Evaluates the condition row by row and remembers the first row in row order whose evaluation
// fails (the rows are not visited in row order when the source is not listed).
class RowJudge {
 public:
  explicit RowJudge(const ConditionProgram& program) : program_(program) {}

  // True when the row satisfies the condition.
  bool operator()(std::string_view text, const std::string_view* values, std::size_t found) {
    ConditionResult answer = program_.evaluate(text, values, found, error_);
    if (answer == ConditionResult::kError) {
      Row row = text.data();
      // Rows can arrive out of order, so the earliest failing row wins and the reported error does
      // not depend on the visiting order. If row 5 fails first and then row 2, row 2's message
      // replaces it; a later failure at row 7 changes nothing.
      if (failedRow_ == nullptr || rowLess(row, failedRow_)) {
        failedRow_ = row;
        // Copied, because error_ is handed to every evaluation and may be overwritten by a later
        // row.
        failure_ = error_;
      }
    }
    // A row whose evaluation failed counts as not satisfying the condition, so filtering goes on.
    return answer == ConditionResult::kTrue;
  }

  void throwIfFailed() const {
    if (failedRow_ != nullptr) throw EvaluationError("select: " + failure_);
  }

 private:
  const ConditionProgram& program_;
  std::string error_;
  Row failedRow_ = nullptr;
  std::string failure_;
};

}  // namespace

std::string select(CallContext& context, const CallArguments& arguments) {
  TableCatalog& catalog = context.catalog;
  Table& source = findSourceTable(catalog, "select", arguments.source(0));
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, source.columns, source.types);

  ConditionProgram program(source, *arguments.condition());
  RowJudge judge(program);
  keepRowsWhere(source.rows, program.valueCount(), judge, result.rows);
  judge.throwIfFailed();
  catalog.addTable(std::move(result));
  return name;
}

void reviewSelect(CallReview& review, const CallArguments& arguments) {
  TextRange condition = *arguments.reading().condition;
  // A text with no "," is read as both the table's name and the condition.
  if (condition.offset == 0) {
    review.warnAtKeyword(
        "select has no condition: it takes select(T,condition), and the whole "
        "text " +
        quotedExcerpt(arguments.text()) +
        " is also taken as its condition, which holds for no row");
    return;
  }
  const Table* source = review.table(arguments.source(0));
  if (source == nullptr) return;
  review.reviewCondition(*source, *arguments.condition(), condition);
}

SqlStepText selectSql(const SqlStepInput& input) {
  const Table& table = *input.tables[0];
  const SqlRelation& source = *input.relations[0];
  std::vector<std::string> references;
  // The condition refers to the source's own column names, in column order, not to the output
  // names given in the SELECT list.
  for (const std::string& column : source.columns) references.push_back(quoteIdentifier(column));
  SqlCondition where =
      conditionToSql(table, *input.arguments.condition(), references, input.dialect);
  std::string select =
      selectHead(source.distinct) +
      columnList(source, allColumns(source.columns.size()), input.output.columns, "") +
      fromClause(source);
  // Any other kind adds no WHERE, so every row is kept.
  if (where.kind == SqlCondition::Kind::kNever) select += " WHERE FALSE";
  if (where.kind == SqlCondition::Kind::kExpression) select += " WHERE " + where.expression;
  // Reported as distinct whatever the source is, since selectHead was told whether the source may
  // repeat rows.
  return {std::move(select), {}, true};
}

}  // namespace relalg
