#include "operators/select.h"

#include <cstdint>
#include <vector>

#include "condition/condition_evaluator.h"
#include "operators/derived_table.h"
#include "table/evaluation_error.h"
#include "table/parallel.h"
#include "table/row_values.h"

namespace {

// What filtering one share of the rows found.
struct SelectShare {
  RowVector kept;
  Row failedRow = nullptr;  // the share's first row in row order whose evaluation fails
  std::string failure;
};

// Decides for the rows of one share: true when the row satisfies the condition; a row whose
// evaluation fails is noted when it comes first in row order among the share's failures.
class ShareJudge {
 public:
  ShareJudge(const ConditionProgram& program, SelectShare& share)
      : program_(program), share_(share) {}

  bool operator()(std::string_view text, const std::string_view* values, std::size_t found) {
    ConditionResult answer = program_.evaluate(text, values, found, error_);
    if (answer == ConditionResult::kError) {
      Row row = text.data();
      if (share_.failedRow == nullptr || rowLess(row, share_.failedRow)) {
        share_.failedRow = row;
        share_.failure = error_;
      }
    }
    return answer == ConditionResult::kTrue;
  }

 private:
  const ConditionProgram& program_;
  SelectShare& share_;
  std::string error_;
};

}  // namespace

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
  // The rows are filtered in shares on several threads. The result of a source in row order is
  // a view of it: a bit per row of what the source lists. Otherwise the rows that pass make a
  // list, sorted only when listed. A source that may give its list back (an input table) gets
  // a list too, so that a view does not keep the larger list alive.
  bool inOrder = source.rows.isOrdered();
  bool asView = inOrder && !source.rows.canReleaseList();
  std::size_t bound = source.rows.sizeBound();
  std::vector<RowSlice> slices = source.rows.slices(workerCount(bound));
  std::vector<SelectShare> shares(slices.size());
  RowBits bits;
  if (asView) bits.assign((source.rows.listed().size + 63) / 64, 0);
  std::vector<std::size_t> keptCounts(slices.size(), 0);
  runShares(slices.size(), [&](std::size_t i) {
    ShareJudge judge(program, shares[i]);
    if (asView) {
      // Shares hold whole words of the bitmap, so no two write the same word.
      std::vector<std::string_view> values(program.valueCount());
      slices[i].forEachListed([&](std::size_t index, const RowEntry& entry) {
        std::string_view text = rowText(entry.row);
        if (judge(text, values.data(), cutRowValues(text, values.size(), values.data()))) {
          bits[index / 64] |= std::uint64_t{1} << (index % 64);
          ++keptCounts[i];
        }
      });
      return;
    }
    // The first share's list receives the others' rows at the end.
    RowVector& kept = shares[i].kept;
    kept.reserve(i == 0 ? bound : slices[i].sizeBound());
    slices[i].forEachRowWithValues(
        program.valueCount(),
        [&](std::string_view text, const std::string_view* values, std::size_t found) {
          if (judge(text, values, found)) kept.emplace_back(text.data());
        });
  });

  const SelectShare* failed = nullptr;
  for (const SelectShare& share : shares)
    if (share.failedRow != nullptr &&
        (failed == nullptr || rowLess(share.failedRow, failed->failedRow)))
      failed = &share;
  if (failed != nullptr) throw EvaluationError("select: " + failed->failure);

  if (asView) {
    std::size_t count = 0;
    for (std::size_t kept : keptCounts) count += kept;
    result.rows.assignView(source.rows, std::move(bits), count);
  } else {
    RowVector kept = std::move(shares[0].kept);
    for (std::size_t i = 1; i < shares.size(); ++i)
      kept.insert(kept.end(), shares[i].kept.begin(), shares[i].kept.end());
    // The shares of an ordered source are consecutive ranges: their rows stay in order.
    if (inOrder) {
      result.rows.assignOrdered(std::move(kept));
    } else {
      result.rows.assignUnordered(std::move(kept));
    }
  }
  catalog.addTable(std::move(result));
  return name;
}
