#include "operators/minus.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/side_by_side.h"
#include "base/tuning.h"
#include "operators/derived_table.h"
#include "row/line_scan.h"
#include "sort/first_byte_sort.h"
#include "storage/line_side.h"

namespace relalg {

namespace {

// B's rows in row order from its list, from entry `from` on, their texts fetched ahead of the
// walk: only where keys tie are they read, but then they lie all over memory.
class ListedSide {
 public:
  ListedSide(const RowVector& rows, std::size_t from)
      : rows_(rows), at_(from), ahead_(rows, from) {}
  bool more() const { return at_ < rows_.size(); }
  const RowEntry& entry() const { return rows_[at_]; }
  void next() { ++at_; }
  // The walk may pass several entries in one step through A: a cursor of its own fetches each of
  // them, where a fetch of just the entry a fixed distance ahead would skip the ones between.
  void fetchAhead() { ahead_.upTo(at_); }

 private:
  const RowVector& rows_;
  std::size_t at_;
  PrefetchCursor ahead_;
};

// B's rows in row order from lines that hold them in order: read in order, nothing to fetch.
class LinesSide : public LineSide {
 public:
  using LineSide::LineSide;
  void fetchAhead() {}
};

// B's rows in row order from lines that hold them in order, only those a bitmap keeps (all of
// them without one): a set of its own lines, or a view of one, read without a list.
class KeptLinesSide {
 public:
  // From the first row not before `from`, or from the first row when `from` is null.
  KeptLinesSide(const ListedRows& rows, const RowEntry* from)
      : side_(linesFrom(*rows.lines, from, index_)), bits_(rows.bits) {
    skipUnkept();
  }
  bool more() const { return side_.more(); }
  const RowEntry& entry() const { return side_.entry(); }
  void next() {
    side_.next();
    ++index_;
    skipUnkept();
  }
  void fetchAhead() {}

 private:
  // The lines from the first row not before `from` on, and in `index` the number of rows before.
  static std::vector<LineBlock> linesFrom(const std::vector<LineBlock>& lines, const RowEntry* from,
                                          std::size_t& index) {
    index = 0;
    if (from == nullptr) return lines;
    for (std::size_t block = 0; block < lines.size(); ++block) {
      const char* at = firstLineNotBefore(lines[block], *from);
      index += countLineFeeds(lines[block].first, at);
      if (at == lines[block].second) continue;
      std::vector<LineBlock> rest(lines.begin() + static_cast<std::ptrdiff_t>(block), lines.end());
      rest.front().first = at;
      return rest;
    }
    return {};
  }

  void skipUnkept() {
    if (bits_ == nullptr) return;
    while (side_.more() && (bits_[index_ / 64] >> (index_ % 64) & 1) == 0) {
      side_.next();
      ++index_;
    }
  }

  std::size_t index_ = 0;  // the entry's position in the lines (set by linesFrom: declared first)
  LineSide side_;
  const std::uint64_t* bits_;
};

// Moves B past the rows that sort before `entry` and tells whether the next one is equal to it.
template <typename BSide>
bool bHolds(BSide& b, const RowEntry& entry) {
  int order = 1;
  while (b.more() && (order = compareEntries(b.entry(), entry)) < 0) b.next();
  return b.more() && order == 0;
}

// Sets the bit in `kept` of every entry of A that forEachEntry(visit) visits and B lacks, and
// returns how many. Every row of B before where `b` starts must sort before every entry visited.
template <typename ForEachEntry, typename BSide>
std::size_t keepEntriesBLacks(ForEachEntry&& forEachEntry, BSide b, RowBits& kept) {
  std::size_t count = 0;
  forEachEntry([&](std::size_t i, const RowEntry& entry) {
    b.fetchAhead();
    if (bHolds(b, entry)) return;
    kept[i / 64] |= std::uint64_t{1} << (i % 64);
    ++count;
  });
  return count;
}

// Copies the line of every row of `a` that B lacks, in order, to `out`, sets `count` to their
// number and returns the end of what it wrote. Every row of B before where `b` starts must sort
// before every row of `a`.
template <typename BSide>
char* copyLinesBLacks(LineSide a, BSide b, char* out, std::size_t& count) {
  // Counted here, not in `count`: another thread's count may share its cache line.
  std::size_t kept = 0;
  for (; a.more(); a.next()) {
    const RowEntry& entry = a.entry();
    b.fetchAhead();
    if (bHolds(b, entry)) continue;
    // A kept line may move down within the lines being read (see minus below).
    std::memmove(out, entry.row, a.lineSize());
    out += a.lineSize();
    ++kept;
  }
  count = kept;
  return out;
}

// Walks A's regions, sorted by first byte (see first_byte_sort.h), against B sorted the same way
// a few regions at a time: region k of A only meets region k of B, and two threads each walk the
// next region B has sorted. The kept lines of a region of A go to the same place in `room` as the
// region has in A's lines, which start at `aText`; when `room` is A's own text, each line moves
// down within its own region. Returns false, doing nothing, when B cannot be sorted that way.
bool walkRegions(const std::vector<LineBlock>& aLines, const RowSet& b, const char* aText,
                 char* room, std::vector<LineBlock>& kept, std::size_t& count) {
  std::vector<LineBlock> regions(kFirstByteRegions);
  std::array<std::size_t, kFirstByteRegions> counts{};
  bool walked = b.visitLinesByFirstByte([&](std::size_t region, LineBlock bLines) {
    char* out = room + (aLines[region].first - aText);
    char* end =
        copyLinesBLacks(LineSide({aLines[region]}), LinesSide({bLines}), out, counts[region]);
    regions[region] = LineBlock(out, end);
  });
  if (!walked) return false;
  std::erase_if(regions, [](const LineBlock& block) { return block.first == block.second; });
  kept = std::move(regions);
  for (std::size_t regionCount : counts) count += regionCount;
  return true;
}

// Sets the bit in `kept` of every entry that `a` lists and B lacks, and returns how many.
// bFrom(from) gives B's rows from the first one not before *from, or all of them for null.
template <typename BFrom>
std::size_t keepListedBLacks(const RowSet& a, BFrom&& bFrom, RowBits& kept) {
  ListedRows listed = a.listed();
  if (listed.bits == nullptr && listed.merge == nullptr && listed.lines == nullptr &&
      twoThreadsFor(listed.size, tuning().twoThreadRows)) {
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
    std::size_t firstCount = 0, secondCount = 0;
    runSideBySide([&] { firstCount = keepEntriesBLacks(range(0, half), bFrom(nullptr), kept); },
                  [&] {
                    secondCount = keepEntriesBLacks(range(half, listed.size),
                                                    bFrom(&listed.list[half]), kept);
                  });
    return firstCount + secondCount;
  }
  return keepEntriesBLacks([&a](auto&& visit) { a.forEachListed(visit); }, bFrom(nullptr), kept);
}

}  // namespace

std::string minus(CallContext& context, std::string arguments) {
  TableCatalog& catalog = context.catalog;
  TablePair sources = findTablePair(catalog, "minus", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order: one merge pass keeps the rows of A that B lacks.
  //
  // An input table A gathers its texts in row order without keeping a list (a large one sorts
  // them by first byte, see first_byte_sort.h): the walk reads A straight from its gathered lines
  // and copies the lines it keeps, in order, into the result's own blocks of lines, which later
  // passes read in order and which are written out a block at a time. A makes its list again,
  // without a sort, if it is listed later. When nothing reads A after this call and its texts
  // were gathered just now, so that nothing else points into them, the kept lines move down
  // within A's own lines instead and the result takes A's buffer over: the result then costs no
  // fresh memory at all.
  //
  // When A was sorted by first byte and B is a large input table too, B is sorted the same way a
  // few regions at a time, each region walked against A's as soon as it is sorted: all texts are
  // read in order, and B's copy takes a quarter of its size. Otherwise B is listed (after A gave
  // its list back, so that B's list takes the memory just freed instead of fresh memory, which
  // on a large table costs far more to touch) and its texts are read only where its keys tie
  // with A's.
  //
  // Any other A keeps its list, and the result is a view of what A lists (its list, or the list
  // or merge that A itself views), a bit per entry.
  RowSet& a = sources.first->rows;
  RowSet& bRows = sources.second->rows;
  RowSet::GatheredRows gathered;
  bool gatheredNow = false;
  if (&a != &bRows && !a.isOrdered()) {
    bool hadOwnText = a.hasOwnText();
    gathered = a.gatherLinesInOrder();
    gatheredNow = !hadOwnText && a.hasOwnText();
  }
  const std::vector<LineBlock>& aLines = gathered.lines;
  if (!aLines.empty()) {
    // Where the kept lines go: each at the same place in `text` as in A's lines, which start at
    // `aText`. When A's texts may hold the result, they move down within them.
    const char* aText = aLines.front().first;
    LargeBuffer text;
    // The output file shows the first table of the result's name: when that is A (an input
    // table named like the result), A's rows are read again and must stay.
    if (!context.isReadLater(*sources.first) && gatheredNow && catalog.findTable(name) == nullptr) {
      text = a.takeOwnText();
    } else {
      // Room for all of A's lines, touched only as far as lines are kept (see
      // large_allocator.h).
      text.reset(static_cast<char*>(allocateLarge(aLines.back().second - aText)));
    }
    auto roomFor = [&](const LineBlock& lines) { return text.get() + (lines.first - aText); };
    std::vector<LineBlock> kept;
    std::size_t count = 0;
    if (gathered.byFirstByte && walkRegions(aLines, bRows, aText, text.get(), kept, count)) {
      result.rows.assignOwnLines(std::move(text), std::move(kept), count);
      catalog.addTable(std::move(result));
      return name;
    }
    const RowVector& b = bRows.ordered();
    // Gathered on two threads, A holds the second half of its rows in its second block: each
    // block is walked on a thread of its own, into its own part of the room.
    if (gathered.halves && twoThreadsFor(gathered.rows, tuning().twoThreadRows)) {
      std::size_t secondStart = static_cast<std::size_t>(
          std::lower_bound(b.begin(), b.end(), RowEntry(aLines[1].first), entryLess) - b.begin());
      char* firstEnd = nullptr;
      char* secondEnd = nullptr;
      std::size_t secondCount = 0;
      runSideBySide(
          [&] {
            firstEnd =
                copyLinesBLacks(LineSide({aLines[0]}), ListedSide(b, 0), roomFor(aLines[0]), count);
          },
          [&] {
            secondEnd = copyLinesBLacks(LineSide({aLines[1]}), ListedSide(b, secondStart),
                                        roomFor(aLines[1]), secondCount);
          });
      count += secondCount;
      kept = {LineBlock(roomFor(aLines[0]), firstEnd), LineBlock(roomFor(aLines[1]), secondEnd)};
    } else {
      // In A's own buffer, too, every line is written at or below where it was read: the second
      // block lies after the first.
      char* end = copyLinesBLacks(LineSide(aLines), ListedSide(b, 0), text.get(), count);
      kept = {LineBlock(text.get(), end)};
    }
    result.rows.assignOwnLines(std::move(text), std::move(kept), count);
    catalog.addTable(std::move(result));
    return name;
  }

  // B is read straight from its lines when it holds its rows as lines in row order (its own,
  // or those a view of such a set keeps); any other B is listed. When B is A, listing B makes
  // A's list.
  ListedRows bListed = bRows.isOrdered() ? bRows.listed() : ListedRows{nullptr, 0, nullptr};
  bool bFromLines = bListed.lines != nullptr && bListed.merge == nullptr;
  const RowVector* bList = bFromLines ? nullptr : &bRows.ordered();
  if (!a.isOrdered()) a.ordered(RowTexts::kGatherInOrder);
  RowBits kept((a.listed().size + 63) / 64, 0);
  std::size_t count = 0;
  if (bFromLines) {
    count = keepListedBLacks(
        a, [&](const RowEntry* from) { return KeptLinesSide(bListed, from); }, kept);
  } else {
    const RowVector& b = *bList;
    count = keepListedBLacks(
        a,
        [&](const RowEntry* from) {
          std::size_t start =
              from == nullptr
                  ? 0
                  : static_cast<std::size_t>(
                        std::lower_bound(b.begin(), b.end(), *from, entryLess) - b.begin());
          return ListedSide(b, start);
        },
        kept);
  }
  result.rows.assignView(a, std::move(kept), count);
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
