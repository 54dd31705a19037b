#include "operators/minus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "operators/derived_table.h"
#include "table/line_side.h"
#include "table/side_by_side.h"

namespace {

// A list of A at least this long is walked on two threads.
constexpr std::size_t kTwoThreadRows = std::size_t{1} << 17;

// Moves `j` past the entries of B that sort before `entry` and tells whether the next one is
// equal to it.
bool bHolds(const RowVector& b, std::size_t& j, const RowEntry& entry) {
  int order = 1;
  while (j < b.size() && (order = compareEntries(b[j], entry)) < 0) ++j;
  return j < b.size() && order == 0;
}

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
    if (bHolds(b, j, entry)) return;
    kept[i / 64] |= std::uint64_t{1} << (i % 64);
    ++count;
  });
  return count;
}

// Copies the line of every row of `a` that B lacks, in order, to `out`, counts them in `count`
// and returns the end of what it wrote. The walk through B starts at entry `j`: every entry of B
// before it must sort before every row of `a`.
char* copyLinesBLacks(LineSide a, const RowVector& b, std::size_t j, char* out,
                      std::size_t& count) {
  PrefetchCursor bAhead(b, j);
  for (; a.more(); a.next()) {
    const RowEntry& entry = a.entry();
    bAhead.upTo(j);
    if (bHolds(b, j, entry)) continue;
    // A kept line may move down within the lines being read (see minus below).
    std::memmove(out, entry.row, a.lineSize());
    out += a.lineSize();
    ++count;
  }
  return out;
}

}  // namespace

std::string minus(TableCatalog& catalog, std::string arguments, FirstSideUse firstSide) {
  TablePair sources = findTablePair(catalog, "minus", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order: one merge pass keeps the rows of A that B lacks.
  //
  // An input table A gathers its texts in row order as it is listed: the merge then reads A's
  // texts in order. B's texts are read only where its keys tie with A's, and gathering them
  // costs more than it saves. A's list is then given back before B is listed, so that B's list
  // takes the memory just freed instead of fresh memory, which on a large table costs far more
  // to touch; the walk reads A straight from its gathered lines and copies the lines it keeps,
  // in order, into the result's own blocks of lines, which later passes read in order and which
  // are written out a block at a time. A makes its list again, without a sort, if it is listed
  // later. When nothing reads A after this call and its texts were gathered just now, so that
  // nothing else points into them, the kept lines move down within A's own lines instead and the
  // result takes A's buffer over: the result then costs no fresh memory at all.
  //
  // Any other A keeps its list, and the result is a view of what A lists (its list, or the list
  // or merge that A itself views), a bit per entry.
  RowSet& a = sources.first->rows;
  RowSet& bRows = sources.second->rows;
  RowSet::GatheredRows gathered;
  bool gatheredNow = false;
  if (&a != &bRows && !a.isOrdered()) {
    bool hadOwnText = a.hasOwnText();
    a.ordered(RowTexts::kGatherInOrder);
    gathered = a.releaseListKeepingLines();
    gatheredNow = !hadOwnText && a.hasOwnText();
  }
  const std::vector<LineBlock>& aLines = gathered.lines;
  const RowVector& b = bRows.ordered();
  if (!aLines.empty()) {
    // Where the kept lines of A's first block, and of its second, go.
    LargeBuffer text;
    char* firstRoom = nullptr;
    char* secondRoom = nullptr;
    if (firstSide == FirstSideUse::kLastUse && gatheredNow) {
      text = a.takeOwnText();
      firstRoom = text.get() + (aLines[0].first - text.get());
      if (aLines.size() > 1) secondRoom = text.get() + (aLines[1].first - text.get());
    } else {
      // Room for every line of A, touched only as far as lines are kept (see
      // large_allocator.h).
      text.reset(static_cast<char*>(allocateLarge(a.lineBytes())));
      firstRoom = text.get();
      secondRoom = text.get() + (aLines[0].second - aLines[0].first);
    }
    std::vector<LineBlock> kept;
    std::size_t count = 0;
    // Gathered on two threads, A holds the second half of its rows in its second block: each
    // block is walked on a thread of its own, into its own part of the room.
    if (gathered.halves && gathered.rows >= kTwoThreadRows &&
        std::thread::hardware_concurrency() >= 2) {
      std::size_t secondStart = static_cast<std::size_t>(
          std::lower_bound(b.begin(), b.end(), RowEntry(aLines[1].first), entryLess) - b.begin());
      char* firstEnd = nullptr;
      char* secondEnd = nullptr;
      std::size_t secondCount = 0;
      runSideBySide(
          [&] { firstEnd = copyLinesBLacks(LineSide({aLines[0]}), b, 0, firstRoom, count); },
          [&] {
            secondEnd =
                copyLinesBLacks(LineSide({aLines[1]}), b, secondStart, secondRoom, secondCount);
          });
      count += secondCount;
      kept = {LineBlock(firstRoom, firstEnd), LineBlock(secondRoom, secondEnd)};
    } else {
      // In A's own buffer, too, every line is written at or below where it was read: the second
      // block lies after the first.
      char* end = copyLinesBLacks(LineSide(aLines), b, 0, firstRoom, count);
      kept = {LineBlock(firstRoom, end)};
    }
    result.rows.assignOwnLines(std::move(text), std::move(kept), count);
    catalog.addTable(std::move(result));
    return name;
  }

  // B was listed above: when B is A, that made A's list.
  if (!a.isOrdered()) a.ordered(RowTexts::kGatherInOrder);
  ListedRows listed = a.listed();
  RowBits kept((listed.size + 63) / 64, 0);
  std::size_t count = 0;
  if (listed.bits == nullptr && listed.merge == nullptr && listed.lines == nullptr &&
      listed.size >= kTwoThreadRows && std::thread::hardware_concurrency() >= 2) {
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
