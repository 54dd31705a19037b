#include "storage/set_operations.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/side_by_side.h"
#include "base/tuning.h"
#include "memory/large_allocator.h"
#include "row/line_scan.h"
#include "sort/first_byte_sort.h"
#include "storage/merge_walk.h"
#include "storage/row_cursor.h"
#include "storage/row_forms.h"

namespace relalg {

namespace {

// ---- Filters of A by B (filterRows) ----

// The kept lines of A, copied into the result's own blocks, and how many rows they hold.
struct KeptLines {
  std::vector<LineBlock> blocks;
  std::size_t count = 0;
};

// Applies when A was sorted by first byte (see first_byte_sort.h) and B can be sorted the same
// way (a large input table too): B is sorted a few regions at a time, and region k of A only
// meets region k of B, two threads each walking the next region B has sorted. All texts are read
// in order, and B's copy takes a quarter of its size. The kept lines of a region of A go to the
// same place in `room` as the region has in A's lines, which start at `aText`; when `room` is
// A's own text, each line moves down within its own region. Returns false, doing nothing, when B
// cannot be sorted that way.
bool walkRegions(const std::vector<LineBlock>& aLines, const RowSetForms& b, Membership keep,
                 const char* aText, char* room, KeptLines& kept) {
  std::vector<LineBlock> regions(kFirstByteRegions);
  std::array<std::size_t, kFirstByteRegions> counts{};
  bool walked = b.visitLinesByFirstByte([&](std::size_t region, LineBlock bLines) {
    char* out = room + (aLines[region].first - aText);
    char* end = copyKeptLines(LineCursor({aLines[region]}), LineCursor({bLines}), keep, out,
                              counts[region]);
    regions[region] = LineBlock(out, end);
  });
  if (!walked) return false;
  std::erase_if(regions, [](const LineBlock& block) { return block.first == block.second; });
  kept.blocks = std::move(regions);
  for (std::size_t regionCount : counts) kept.count += regionCount;
  return true;
}

// Applies when A, gathered on two threads, holds the second half of its rows in its second
// block, and is long enough for two threads: each block is walked against B's list on a thread
// of its own, into its own part of `room` (the same place as in A's lines, which start at
// `aText`).
KeptLines walkHalves(const std::vector<LineBlock>& aLines, const RowVector& b, Membership keep,
                     const char* aText, char* room) {
  auto roomFor = [&](const LineBlock& lines) { return room + (lines.first - aText); };
  std::size_t secondStart = static_cast<std::size_t>(
      std::lower_bound(b.begin(), b.end(), RowEntry(aLines[1].first), entryLess) - b.begin());
  KeptLines kept;
  char* firstEnd = nullptr;
  char* secondEnd = nullptr;
  std::size_t secondCount = 0;
  runSideBySide(
      [&] {
        firstEnd = copyKeptLines(LineCursor({aLines[0]}), ListCursor(b), keep, roomFor(aLines[0]),
                                 kept.count);
      },
      [&] {
        secondEnd = copyKeptLines(LineCursor({aLines[1]}), ListCursor(b, secondStart, b.size()),
                                  keep, roomFor(aLines[1]), secondCount);
      });
  kept.count += secondCount;
  kept.blocks = {LineBlock(roomFor(aLines[0]), firstEnd), LineBlock(roomFor(aLines[1]), secondEnd)};
  return kept;
}

// Any other gathered A: its lines are walked against B's list on one thread, into the start of
// `room`.
KeptLines walkLines(const std::vector<LineBlock>& aLines, const RowVector& b, Membership keep,
                    char* room) {
  KeptLines kept;
  char* end = copyKeptLines(LineCursor(aLines), ListCursor(b), keep, room, kept.count);
  kept.blocks = {LineBlock(room, end)};
  return kept;
}

// Applies when A gathered its texts in row order without keeping a list (an input table, which
// a large one does by sorting them by first byte): the walk reads A straight from its gathered
// lines and copies the lines it keeps, in order, into the result's own blocks of lines, which
// later passes read in order and which are written out a block at a time. A keeps every row
// where it gathered it, and makes its list again, without a sort, if it is listed later.
//
// Unless B is walked region by region, B is listed (after A gave its list back, so that B's list
// takes the memory just freed instead of fresh memory, which on a large table costs far more to
// touch) and its texts are read only where its keys tie with A's.
void filterGathered(const RowSetForms::GatheredRows& gathered, RowSetForms& b, Membership keep,
                    RowSetForms& result) {
  // Where the kept lines go: each at the same place in `text` as in A's lines, which start at
  // `aText`. The room holds all of A's lines and is touched only as far as lines are kept (see
  // large_allocator.h).
  const std::vector<LineBlock>& aLines = gathered.lines;
  const char* aText = aLines.front().first;
  LargeBuffer text(static_cast<char*>(allocateLarge(aLines.back().second - aText)));
  KeptLines kept;
  if (!gathered.byFirstByte || !walkRegions(aLines, b, keep, aText, text.get(), kept)) {
    const RowVector& bList = b.listRows();
    if (gathered.halves && twoThreadsFor(gathered.rows, tuning().twoThreadRows)) {
      kept = walkHalves(aLines, bList, keep, aText, text.get());
    } else {
      kept = walkLines(aLines, bList, keep, text.get());
    }
  }
  result.assignOwnLines(std::move(text), std::move(kept.blocks), kept.count);
}

// Sets the bit in `kept` of every entry that `a` lists and `keep` keeps, and returns how many.
// bFrom(from) gives B's rows from the first one not before *from, or all of them for null.
template <typename BFrom>
std::size_t keepListed(const RowSetForms& a, BFrom&& bFrom, Membership keep, RowBits& kept) {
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
    runSideBySide([&] { firstCount = keepEntries(range(0, half), bFrom(nullptr), keep, kept); },
                  [&] {
                    secondCount = keepEntries(range(half, listed.size), bFrom(&listed.list[half]),
                                              keep, kept);
                  });
    return firstCount + secondCount;
  }
  return keepEntries([&a](auto&& visit) { a.forEachListed(visit); }, bFrom(nullptr), keep, kept);
}

// Applies to any A that did not gather its lines (one already in row order, or B itself): A
// keeps its list, and the result is a view of what A lists (its list, or the list or merge that
// A itself views), a bit per entry. B is read straight from its lines when it holds its rows as
// lines in row order (its own, or those a view of such a set keeps); any other B is listed. When
// B is A, listing B makes A's list.
void filterListed(RowSet& aSet, RowSetForms& a, RowSetForms& b, Membership keep,
                  RowSetForms& result) {
  ListedRows bListed = b.isOrdered() ? b.listed() : ListedRows{nullptr, 0, nullptr};
  bool bFromLines = bListed.lines != nullptr && bListed.merge == nullptr;
  const RowVector* bList = bFromLines ? nullptr : &b.listRows();
  if (!a.isOrdered()) a.listRows(RowTexts::kGatherInOrder);
  RowBits kept(bitWords(a.listed().size), 0);
  std::size_t count = 0;
  if (bFromLines) {
    count = keepListed(
        a, [&](const RowEntry* from) { return KeptLineCursor(*bListed.lines, bListed.bits, from); },
        keep, kept);
  } else {
    const RowVector& list = *bList;
    count = keepListed(
        a,
        [&](const RowEntry* from) {
          std::size_t start =
              from == nullptr ? 0
                              : static_cast<std::size_t>(
                                    std::lower_bound(list.begin(), list.end(), *from, entryLess) -
                                    list.begin());
          return ListCursor(list, start, list.size());
        },
        keep, kept);
  }
  result.assignView(aSet, std::move(kept), count);
}

// ---- Merges of both sides (mergeRows) ----

// Applies when nothing but the output reads the result: it is held as a merge of the two sides'
// lists (see merged_lists.h). Large input tables are sorted by first byte and merged from their
// sorted lines; any other side is listed, its texts gathered.
void mergeShown(RowSet& firstSet, RowSet& secondSet, RowSetForms& first, RowSetForms& second,
                RowSetForms& result) {
  for (RowSetForms* side : {&first, &second}) {
    if (first.same(second) || !side->sortLinesByFirstByte().byFirstByte)
      side->listRows(RowTexts::kGatherInOrder);
  }
  result.assignMerge(firstSet, secondSet);
}

// How the first side of a merge into a list is read: from its lines, or from its list when
// `list` is set.
struct FirstSide {
  RowSetForms::GatheredRows gathered;
  const RowVector* list = nullptr;
  std::size_t size = 0;
  RowEntry middle = RowEntry();  // the row size / 2 rows after the first
};

// A first side that is a large input table is sorted by first byte without a list (see
// RowSet::sortLinesByFirstByte) and read from its sorted lines, in two halves. Any other first
// side is listed with its texts gathered; a large one is read from its gathered lines, and its
// list is given back before the second side is listed. Either way the second side's list, if it
// needs one, and then the merged list, take memory just freed instead of fresh memory, which on
// a large table costs far more to touch. The set makes its list again, without a sort, if it is
// listed later.
FirstSide readFirstSide(RowSetForms& first, const RowSetForms& second) {
  FirstSide a;
  RowSetForms::GatheredRows& gathered = a.gathered;
  if (!first.same(second)) gathered = first.sortLinesByFirstByte();
  if (gathered.byFirstByte) {
    a.size = gathered.rows;
    a.middle = RowEntry(gathered.middle);
    // The sorted lines lie in one stretch: its halves.
    gathered.lines = {LineBlock(gathered.lines.front().first, gathered.middle),
                      LineBlock(gathered.middle, gathered.lines.back().second)};
    gathered.halves = true;
    return a;
  }
  {
    const RowVector& list = first.listRows(RowTexts::kGatherInOrder);
    a.size = list.size();
    if (a.size > 0) a.middle = list[a.size / 2];
  }
  // From here on the first side is read either from its gathered lines, its list given back,
  // or from its list, which it then keeps: never from a list it no longer holds.
  if (!first.same(second) && a.size >= tuning().twoThreadRows)
    gathered = first.releaseListKeepingLines();
  if (gathered.lines.empty()) a.list = &first.listRows();
  return a;
}

// Merges side a, given as its first `aHalf` rows (aFirst) and the rest (aSecond, whose first row
// is aMiddle), with b on two threads: aSecond, with the rows of b from the first one not below
// aMiddle, goes into the list's far part and is moved down behind the first part's entries.
// Returns the end of the merged entries.
template <RowCursor CursorA, SplittableRowCursor CursorB>
RowEntry* mergeInTwo(CursorA aFirst, CursorA aSecond, std::size_t aHalf, const RowEntry& aMiddle,
                     const CursorB& b, RowEntry* out) {
  std::size_t bHalf = 0;
  auto bParts = b.cut(aMiddle, bHalf);
  RowEntry* secondStart = out + aHalf + bHalf;
  RowEntry* firstEnd = nullptr;
  RowEntry* secondEnd = nullptr;
  runSideBySide(
      [&] { firstEnd = mergeInto(std::move(aFirst), std::move(bParts.first), out); },
      [&] { secondEnd = mergeInto(std::move(aSecond), std::move(bParts.second), secondStart); });
  RowEntry* end = std::move(secondStart, secondEnd, firstEnd);
  // The pages the second part left behind hold nothing now.
  discardPages(reinterpret_cast<const char*>(end), reinterpret_cast<const char*>(secondEnd));
  return end;
}

// Merges the first side with b (bSize rows) into a list sized for both, left unwritten (see
// large_allocator.h) and cut to what the merge wrote. A merge of `twoThreadRows` rows or more
// (writing a long list into fresh memory and comparing on the way) is shared by two threads,
// each taking half of the first side: its halves of lines, or of its list. Any other merge runs
// on one thread.
template <SplittableRowCursor CursorB>
RowVector mergeFirstWith(FirstSide& a, const CursorB& b, std::size_t bSize) {
  RowVector merged(a.size + bSize);
  bool twoThreads = a.size > 0 && twoThreadsFor(merged.size(), tuning().twoThreadRows);
  std::size_t aHalf = a.size / 2;
  std::vector<LineBlock>& aLines = a.gathered.lines;
  RowEntry* end = nullptr;
  if (a.list == nullptr) {
    if (twoThreads && a.gathered.halves) {
      end = mergeInTwo(LineCursor({aLines[0]}), LineCursor({aLines[1]}), aHalf, a.middle, b,
                       merged.data());
    } else {
      end = mergeInto(LineCursor(std::move(aLines)), b, merged.data());
    }
  } else if (twoThreads) {
    end = mergeInTwo(ListCursor(*a.list, 0, aHalf), ListCursor(*a.list, aHalf, a.size), aHalf,
                     a.middle, b, merged.data());
  } else {
    end = mergeInto(ListCursor(*a.list), b, merged.data());
  }
  merged.resize(static_cast<std::size_t>(end - merged.data()));
  return merged;
}

// Applies when the result is visited in order at least once more: it keeps every row of both
// sides in one list. A second side that is a large input table is sorted by first byte too, and
// merged from its sorted lines: it never needs a list, and later operators read it from those
// lines. Any other second side is listed, its texts gathered.
void mergeListed(RowSet& firstSet, RowSet& secondSet, RowSetForms& first, RowSetForms& second,
                 RowSetForms& result) {
  FirstSide a = readFirstSide(first, second);
  RowSetForms::GatheredRows secondLines;
  if (!first.same(second)) secondLines = second.sortLinesByFirstByte();
  RowVector merged;
  if (secondLines.byFirstByte) {
    merged = mergeFirstWith(
        a,
        LineCursor({LineBlock(secondLines.lines.front().first, secondLines.lines.back().second)}),
        secondLines.rows);
  } else {
    const RowVector& list = second.listRows(RowTexts::kGatherInOrder);
    merged = mergeFirstWith(a, ListCursor(list), list.size());
  }
  result.assignOrdered(std::move(merged));
  // The merged entries point into the texts of both sides.
  result.pointInto(firstSet);
  result.pointInto(secondSet);
}

}  // namespace

void filterRows(RowSet& aSet, RowSet& bSet, Membership keep, RowSet& resultSet) {
  RowSetForms a(aSet), b(bSet), result(resultSet);
  // Both sides in row order: one merge pass keeps the rows of A that B lacks (or holds). An A
  // that is not in row order gathers its texts in row order, and is read from those lines.
  RowSetForms::GatheredRows gathered;
  if (!a.same(b) && !a.isOrdered()) gathered = a.gatherLinesInOrder();
  if (!gathered.lines.empty()) {
    filterGathered(gathered, b, keep, result);
  } else {
    filterListed(aSet, a, b, keep, result);
  }
}

void mergeRows(RowSet& firstSet, RowSet& secondSet, bool onlyShown, RowSet& resultSet) {
  RowSetForms first(firstSet), second(secondSet), result(resultSet);
  // Both sides in row order, merged: the result keeps every row of both sides and is visited in
  // order at least once more, so input tables gather their texts in row order either way. That
  // costs one pass over each, and the passes to come read memory in order.
  if (onlyShown) {
    mergeShown(firstSet, secondSet, first, second, result);
  } else {
    mergeListed(firstSet, secondSet, first, second, result);
  }
}

}  // namespace relalg
