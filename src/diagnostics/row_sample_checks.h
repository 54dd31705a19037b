// The checks of a select condition that read rows: an ordering comparison of numbers as texts
// and an equality of a column and a literal that holds for no row (condition_checks.h) are
// tried on rows of the table the select filters before it runs.
//
// An ordering is tried on up to kOrderingSampleRows rows: the first lines of an input table as
// the reader copied them (InputNotes::samples), the first rows of a table in row order. An
// equality is tried on the same rows, and only when one of them is what the literal meant
// (literal_mismatch.h) on every row, to make sure that it holds for none. Reads the catalog and
// never changes a table.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"
#include "condition/condition_checks.h"
#include "input/input_reader.h"

namespace relalg {

// A warning and where what it is about starts in the condition text.
struct SampledWarning {
  std::string message;
  std::size_t at;
};

class RowSampleChecks {
 public:
  static constexpr std::size_t kOrderingSampleRows = 16384;
  // The equalities of a column and a literal tried in one condition, the first ones.
  static constexpr std::size_t kLiteralComparisons = 32;

  // The catalog's first `inputTables` tables are the input tables; `notes` (may be null) gives
  // their copied first lines, and `inputRows` holds them with their rows, first and in input
  // order. All must outlive the checks.
  RowSampleChecks(const TableCatalog& catalog, std::size_t inputTables, const InputNotes* notes,
                  const TableCatalog& inputRows)
      : catalog_(catalog), inputTables_(inputTables), notes_(notes), inputRows_(inputRows) {}

  // The first ordering that compares digit strings of different lengths in a sampled row.
  std::optional<SampledWarning> checkOrderings(
      const Table& source, const std::vector<OrderingComparison>& orderings) const;
  // The equalities that hold for no row, where a value is what the literal meant.
  std::vector<SampledWarning> checkLiterals(
      const Table& source, const std::vector<LiteralComparison>& comparisons) const;

  // Where `table` stands among the input tables, or the number of input tables for a table a
  // call made.
  std::size_t inputPlace(const Table& table) const;

 private:
  // Calls visit(row text) for a sample of the table's rows until it returns true.
  void visitSample(const Table& table, const std::function<bool(std::string_view)>& visit) const;

  const TableCatalog& catalog_;
  std::size_t inputTables_;
  const InputNotes* notes_;
  const TableCatalog& inputRows_;
};

}  // namespace relalg
