#include "operators/union.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "base/side_by_side.h"
#include "base/tuning.h"
#include "operators/derived_table.h"
#include "row/line_scan.h"
#include "storage/line_side.h"

namespace relalg {

namespace {

// The second side of a merge as a list.
struct ListedSecond {
  const RowVector& rows;
  std::size_t size() const { return rows.size(); }
  ListSide whole() const { return ListSide(rows); }
  // The rows that sort before `row` and the others; `before` is set to the number of the first.
  std::pair<ListSide, ListSide> cut(const RowEntry& row, std::size_t& before) const {
    before = static_cast<std::size_t>(std::lower_bound(rows.begin(), rows.end(), row, entryLess) -
                                      rows.begin());
    return {ListSide(rows, 0, before), ListSide(rows, before, rows.size())};
  }
};

// The second side of a merge as one block of lines in row order (a table sorted by first byte).
struct LinesSecond {
  LineBlock lines;
  std::size_t rows;
  std::size_t size() const { return rows; }
  LineSide whole() const { return LineSide({lines}); }
  std::pair<LineSide, LineSide> cut(const RowEntry& row, std::size_t& before) const {
    const char* at = firstLineNotBefore(lines, row);
    before = countLineFeeds(lines.first, at);
    return {LineSide({LineBlock(lines.first, at)}), LineSide({LineBlock(at, lines.second)})};
  }
};

// Merges the rows of sides a and b, each strictly ascending, into `out`, a row in both once;
// returns the end of what it wrote.
template <typename SideA, typename SideB>
RowEntry* mergeInto(SideA a, SideB b, RowEntry* out) {
  while (a.more() && b.more()) {
    int order = compareEntries(a.entry(), b.entry());
    if (order <= 0) {
      *out++ = a.entry();
      a.next();
      if (order == 0) b.next();
    } else {
      *out++ = b.entry();
      b.next();
    }
  }
  for (; a.more(); a.next()) *out++ = a.entry();
  for (; b.more(); b.next()) *out++ = b.entry();
  return out;
}

// Merges side a, given as its first `aHalf` rows (aFirst) and the rest (aSecond, whose first row
// is aMiddle), with b on two threads: aSecond, with the rows of b from the first one not below
// aMiddle, goes into the list's far part and is moved down behind the first part's entries.
// Returns the end of the merged entries.
template <typename SideA, typename Second>
RowEntry* mergeInTwo(SideA aFirst, SideA aSecond, std::size_t aHalf, const RowEntry& aMiddle,
                     const Second& b, RowEntry* out) {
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

}  // namespace

std::string union_(CallContext& context, std::string arguments) {
  TableCatalog& catalog = context.catalog;
  TablePair sources = findTablePair(catalog, "union", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order, merged. The result keeps every row of both sides and is visited in
  // order at least once more, so input tables gather their texts in row order: that costs one
  // pass over each, and the passes to come read memory in order.
  RowSet& first = sources.first->rows;
  RowSet& second = sources.second->rows;
  if (context.resultOnlyShown) {
    // Large input tables are sorted by first byte and merged from their sorted lines; any other
    // side is listed, its texts gathered.
    for (RowSet* side : {&first, &second}) {
      if (&first == &second || !side->sortLinesByFirstByte().byFirstByte)
        side->ordered(RowTexts::kGatherInOrder);
    }
    result.rows.assignMerge(first, second);
    catalog.addTable(std::move(result));
    return name;
  }
  // A first side that is a large input table is sorted by first byte without a list (see
  // RowSet::sortLinesByFirstByte) and merged from its sorted lines. Any other first side is
  // listed with its texts gathered; a large one is merged from its gathered lines, and its list
  // is given back before the second side is listed. Either way the second side's list, if it
  // needs one, and then the merged list, take memory just freed instead of fresh memory, which on
  // a large table costs far more to touch. The set makes its list again, without a sort, if it is
  // listed later.
  RowSet::GatheredRows gathered;
  if (&first != &second) gathered = first.sortLinesByFirstByte();
  const RowVector* aList = nullptr;
  std::size_t aSize = 0;
  RowEntry aMiddle = RowEntry();
  if (gathered.byFirstByte) {
    aSize = gathered.rows;
    aMiddle = RowEntry(gathered.middle);
    // The sorted lines lie in one stretch: its halves.
    gathered.lines = {LineBlock(gathered.lines.front().first, gathered.middle),
                      LineBlock(gathered.middle, gathered.lines.back().second)};
    gathered.halves = true;
  } else {
    {
      const RowVector& a = first.ordered(RowTexts::kGatherInOrder);
      aSize = a.size();
      if (aSize > 0) aMiddle = a[aSize / 2];
    }
    // From here on the first side is read either from its gathered lines, its list given back,
    // or from its list, which it then keeps: never from a list it no longer holds.
    if (&first != &second && aSize >= tuning().twoThreadRows)
      gathered = first.releaseListKeepingLines();
    if (gathered.lines.empty()) aList = &first.ordered();
  }
  std::size_t aHalf = aSize / 2;
  std::vector<LineBlock>& aLines = gathered.lines;
  // The list is sized for both sides, left unwritten (see large_allocator.h), and cut to what
  // the merge wrote.
  RowVector merged;
  RowEntry* end = nullptr;
  auto mergeWith = [&](const auto& b) {
    merged = RowVector(aSize + b.size());
    bool twoThreads = aSize > 0 && twoThreadsFor(merged.size(), tuning().twoThreadRows);
    if (aList == nullptr) {
      if (twoThreads && gathered.halves) {
        end = mergeInTwo(LineSide({aLines[0]}), LineSide({aLines[1]}), aHalf, aMiddle, b,
                         merged.data());
      } else {
        end = mergeInto(LineSide(std::move(aLines)), b.whole(), merged.data());
      }
    } else if (twoThreads) {
      // Writing a long list into fresh memory and comparing on the way is shared by two threads.
      end = mergeInTwo(ListSide(*aList, 0, aHalf), ListSide(*aList, aHalf, aSize), aHalf, aMiddle,
                       b, merged.data());
    } else {
      end = mergeInto(ListSide(*aList), b.whole(), merged.data());
    }
  };
  // A second side that is a large input table is sorted by first byte too, and merged from its
  // sorted lines: it never needs a list, and later operators read it from those lines.
  RowSet::GatheredRows secondLines;
  if (&first != &second) secondLines = second.sortLinesByFirstByte();
  if (secondLines.byFirstByte) {
    mergeWith(
        LinesSecond{LineBlock(secondLines.lines.front().first, secondLines.lines.back().second),
                    secondLines.rows});
  } else {
    mergeWith(ListedSecond{second.ordered(RowTexts::kGatherInOrder)});
  }
  merged.resize(static_cast<std::size_t>(end - merged.data()));
  result.rows.assignOrdered(std::move(merged));
  catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
