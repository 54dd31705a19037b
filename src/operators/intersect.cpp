#include "operators/intersect.h"

#include "operators/derived_table.h"

namespace relalg {

std::string intersect(CallContext& context, std::string arguments) {
  TableCatalog& catalog = context.catalog;
  TablePair sources = findTablePair(catalog, "intersect", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order: one merge pass keeps the rows found in both, which come out in row
  // order, each once. The kept entries point at A's row texts, which live as long as A.
  const RowVector& a = sources.first->rows.ordered();
  const RowVector& b = sources.second->rows.ordered();
  RowVector kept;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    int order = compareEntries(a[i], b[j]);
    if (order < 0) {
      ++i;
    } else if (order > 0) {
      ++j;
    } else {
      kept.push_back(a[i]);
      ++i;
      ++j;
    }
  }
  result.rows.assignOrdered(std::move(kept));
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
