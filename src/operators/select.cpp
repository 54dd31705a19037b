#include "operators/select.h"

#include <string>

#include "base/evaluation_error.h"
#include "condition/condition_evaluator.h"
#include "operators/argument_reading.h"
#include "operators/derived_table.h"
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
      if (failedRow_ == nullptr || rowLess(row, failedRow_)) {
        failedRow_ = row;
        failure_ = error_;
      }
    }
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

std::string select(CallContext& context, std::string arguments) {
  TableCatalog& catalog = context.catalog;
  ArgumentReading reading = readArguments(ArgumentForm::kTableAndCondition, arguments);
  std::string_view tableName = reading.sources[0].in(arguments);
  std::string_view condition = reading.condition->in(arguments);
  Table& source = findSourceTable(catalog, "select", tableName);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, source.columns, source.types);

  ConditionProgram program(source, condition);
  RowJudge judge(program);
  keepRowsWhere(source.rows, program.valueCount(), judge, result.rows);
  judge.throwIfFailed();
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
