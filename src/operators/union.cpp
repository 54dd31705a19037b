#include "operators/union.h"

#include "operators/derived_table.h"

std::string union_(TableCatalog& catalog, std::string arguments, UnionResult form) {
  TablePair sources = findTablePair(catalog, "union", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order, merged. The result keeps every row of both sides and is visited in
  // order at least once more, so input tables gather their texts in row order: that costs one
  // pass over each, and the passes to come read memory in order.
  RowSet& first = sources.first->rows;
  RowSet& second = sources.second->rows;
  const RowVector& a = first.ordered(RowTexts::kGatherInOrder);
  const RowVector& b = second.ordered(RowTexts::kGatherInOrder);
  if (form == UnionResult::kMergeOnly) {
    result.rows.assignMerge(first, second);
    catalog.addTable(std::move(result));
    return name;
  }
  RowVector merged;
  merged.reserve(a.size() + b.size());
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    prefetchAhead(a, i);
    prefetchAhead(b, j);
    int order = compareEntries(a[i], b[j]);
    if (order <= 0) {
      merged.push_back(a[i++]);
      if (order == 0) ++j;
    } else {
      merged.push_back(b[j++]);
    }
  }
  merged.insert(merged.end(), a.begin() + i, a.end());
  merged.insert(merged.end(), b.begin() + j, b.end());
  result.rows.assignOrdered(std::move(merged));
  catalog.addTable(std::move(result));
  return name;
}
