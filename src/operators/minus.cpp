#include "operators/minus.h"

#include <cstdint>

#include "operators/derived_table.h"

std::string minus(TableCatalog& catalog, std::string arguments) {
  TablePair sources = findTablePair(catalog, "minus", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order: one merge pass keeps the rows of A that B lacks. The result is a
  // view of what A lists (its list, or the list or merge that A itself views), a bit per entry.
  // B is listed first: when B is A, that makes A's list.
  //
  // An input table A gathers its texts in row order as it is listed: the merge then reads A's
  // texts in order, and so does every later pass over the result. B's texts are read only where
  // its keys tie with A's, and gathering them costs more than it saves.
  const RowVector& b = sources.second->rows.ordered();
  RowSet& a = sources.first->rows;
  if (!a.isOrdered()) a.ordered(RowTexts::kGatherInOrder);
  RowBits kept((a.listed().size + 63) / 64, 0);
  std::size_t count = 0;
  std::size_t j = 0;
  // B's entries are fetched ahead through a cursor of their own: j may move several entries in
  // one step through A, and a fetch of just b[j + distance] would then skip the ones in between.
  PrefetchCursor bAhead(b);
  a.forEachListed([&](std::size_t i, const RowEntry& entry) {
    bAhead.upTo(j);
    int order = 1;
    while (j < b.size() && (order = compareEntries(b[j], entry)) < 0) ++j;
    if (j < b.size() && order == 0) return;
    kept[i / 64] |= std::uint64_t{1} << (i % 64);
    ++count;
  });
  result.rows.assignView(a, std::move(kept), count);
  catalog.addTable(std::move(result));
  return name;
}
