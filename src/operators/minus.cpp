#include "operators/minus.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "operators/derived_table.h"
#include "table/side_by_side.h"

namespace {

// A list of A at least this long is walked on two threads.
constexpr std::size_t kTwoThreadRows = std::size_t{1} << 17;

// Sets the bit in `kept` of every entry of A that forEachEntry(visit) visits and B lacks, and
// returns how many. The walk through B starts at entry `j`: every entry of B before it must sort
// before every entry visited.
template <typename ForEachEntry>
std::size_t keepEntriesBLacks(ForEachEntry&& forEachEntry, const RowVector& b, std::size_t j,
                              RowBits& kept) {
  std::size_t count = 0;
  // B's entries are fetched ahead through a cursor of their own: j may move several entries in
  // one step through A, and a fetch of just b[j + distance] would then skip the ones in between.
  PrefetchCursor bAhead(b, j);
  forEachEntry([&](std::size_t i, const RowEntry& entry) {
    bAhead.upTo(j);
    int order = 1;
    while (j < b.size() && (order = compareEntries(b[j], entry)) < 0) ++j;
    if (j < b.size() && order == 0) return;
    kept[i / 64] |= std::uint64_t{1} << (i % 64);
    ++count;
  });
  return count;
}

}  // namespace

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
  ListedRows listed = a.listed();
  RowBits kept((listed.size + 63) / 64, 0);
  std::size_t count = 0;
  if (listed.bits == nullptr && listed.merge == nullptr && listed.size >= kTwoThreadRows &&
      std::thread::hardware_concurrency() >= 2) {
    // The texts of B that ties read lie all over memory, and the pass mostly waits for them: a
    // long list of A is cut in two at a whole word of `kept`, and the second half is walked on
    // a second thread from where its first entry falls in B.
    std::size_t half = listed.size / 2 / 64 * 64;
    auto range = [&listed](std::size_t begin, std::size_t end) {
      return [&listed, begin, end](auto&& visit) {
        for (std::size_t i = begin; i < end; ++i) {
          prefetchAhead(listed.list, end, i);
          visit(i, listed.list[i]);
        }
      };
    };
    std::size_t secondStart = static_cast<std::size_t>(
        std::lower_bound(b.begin(), b.end(), listed.list[half], entryLess) - b.begin());
    std::size_t firstCount = 0, secondCount = 0;
    runSideBySide(
        [&] { firstCount = keepEntriesBLacks(range(0, half), b, 0, kept); },
        [&] { secondCount = keepEntriesBLacks(range(half, listed.size), b, secondStart, kept); });
    count = firstCount + secondCount;
  } else {
    count = keepEntriesBLacks([&a](auto&& visit) { a.forEachListed(visit); }, b, 0, kept);
  }
  result.rows.assignView(a, std::move(kept), count);
  catalog.addTable(std::move(result));
  return name;
}
