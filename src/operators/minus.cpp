#include "operators/minus.h"

#include <cstdint>

#include "operators/derived_table.h"

std::string minus(TableCatalog& catalog, std::string arguments) {
  TablePair sources = findTablePair(catalog, "minus", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order: one merge pass keeps the rows of A that B lacks. The result is a
  // view of A's list, a bit per row.
  const RowVector& a = sources.first->rows.ordered();
  const RowVector& b = sources.second->rows.ordered();
  RowBits kept((a.size() + 63) / 64, 0);
  std::size_t count = 0;
  std::size_t j = 0;
  // B's entries are fetched ahead through a cursor of their own: j may move several entries in
  // one step of i, and a fetch of just b[j + distance] would then skip the ones in between.
  PrefetchCursor bAhead(b);
  for (std::size_t i = 0; i < a.size(); ++i) {
    prefetchAhead(a, i);
    bAhead.upTo(j);
    int order = 1;
    while (j < b.size() && (order = compareEntries(b[j], a[i])) < 0) ++j;
    if (j < b.size() && order == 0) continue;
    kept[i / 64] |= std::uint64_t{1} << (i % 64);
    ++count;
  }
  result.rows.assignView(sources.first->rows, std::move(kept), count);
  catalog.addTable(std::move(result));
  return name;
}
