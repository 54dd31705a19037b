#include "operators/select.h"

#include "condition/condition_evaluator.h"
#include "operators/derived_table.h"
#include "table/evaluation_error.h"

std::string select(TableCatalog& catalog, std::string arguments) {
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
  std::string error;
  // A source already in row order is filtered in order and the result needs no sort; otherwise
  // the filter runs over the unsorted rows and only what passes gets sorted, when listed.
  bool inOrder = source.rows.isOrdered();
  RowVector kept;
  kept.reserve(source.rows.sizeBound());
  Row failedRow = nullptr;  // the first row in row order whose evaluation fails
  std::string failure;
  auto filter = [&](std::string_view text) {
    Row row = text.data();
    ConditionResult answer = program.evaluate(text, error);
    if (answer == ConditionResult::kTrue) {
      kept.emplace_back(row);
    } else if (answer == ConditionResult::kError) {
      if (failedRow == nullptr || rowLess(row, failedRow)) {
        failedRow = row;
        failure = error;
      }
    }
  };
  if (inOrder) {
    const RowVector& rows = source.rows.ordered();
    for (std::size_t i = 0; i < rows.size() && failedRow == nullptr; ++i) {
      prefetchAhead(rows, i);
      filter(rowText(rows[i].row));
    }
  } else {
    source.rows.forEachRow(filter);
  }
  if (failedRow != nullptr) throw EvaluationError("select: " + failure);
  if (inOrder) {
    result.rows.assignOrdered(std::move(kept));
  } else {
    result.rows.assignUnordered(std::move(kept));
  }
  catalog.addTable(std::move(result));
  return name;
}
