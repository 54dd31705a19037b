#include "operators/select.h"

#include <cstdint>
#include <vector>

#include "base/evaluation_error.h"
#include "condition/condition_evaluator.h"
#include "operators/derived_table.h"
#include "row/row_values.h"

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
  std::size_t comma = arguments.find(',');
  std::string_view tableName = arguments;
  std::string_view condition = arguments;
  if (comma != std::string::npos) {
    tableName = std::string_view(arguments).substr(0, comma);
    condition = std::string_view(arguments).substr(comma + 1);
  }
  Table& source = findSourceTable(catalog, "select", tableName);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, source.columns, source.types);

  ConditionProgram program(source, condition);
  RowJudge judge(program);
  std::size_t valueCount = program.valueCount();
  if (source.rows.isOrdered() && !source.rows.canReleaseList()) {
    // The result of a source in row order is a view of it: a bit per row of what the source
    // lists. (A source that may give its list back, an input table, gets a list instead, so
    // that a view does not keep the larger list alive.)
    RowBits bits((source.rows.listed().size + 63) / 64, 0);
    std::size_t count = 0;
    std::vector<std::string_view> values(valueCount);
    source.rows.forEachListed([&](std::size_t index, const RowEntry& entry) {
      std::string_view text = rowText(entry.row);
      if (judge(text, values.data(), cutRowValues(text, valueCount, values.data()))) {
        bits[index / 64] |= std::uint64_t{1} << (index % 64);
        ++count;
      }
    });
    judge.throwIfFailed();
    result.rows.assignView(source.rows, std::move(bits), count);
  } else {
    // The rows that pass make a list: in order when the source is listed, else sorted only
    // when listed.
    bool inOrder = source.rows.isOrdered();
    RowVector kept;
    kept.reserve(source.rows.sizeBound());
    source.rows.forEachRowWithValues(
        valueCount, [&](std::string_view text, const std::string_view* values, std::size_t found) {
          if (judge(text, values, found)) kept.emplace_back(text.data());
        });
    judge.throwIfFailed();
    if (inOrder) {
      result.rows.assignOrdered(std::move(kept));
    } else {
      result.rows.assignUnordered(std::move(kept));
    }
  }
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
