#include "operators/union.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "operators/derived_table.h"
#include "table/line_side.h"
#include "table/side_by_side.h"

namespace {

// A merge of at least this many entries in all is done on two threads.
constexpr std::size_t kTwoThreadRows = std::size_t{1} << 17;

// The rows of one side of a merge, in order: entries of a list (a LineSide reads them from
// lines instead).
class ListSide {
 public:
  ListSide(const RowVector& rows, std::size_t begin, std::size_t end)
      : rows_(rows.data()), at_(begin), end_(end) {}
  bool more() const { return at_ != end_; }
  const RowEntry& entry() const { return rows_[at_]; }
  void next() {
    // The texts lie all over memory: fetch them ahead of the comparisons.
    prefetchAhead(rows_, end_, at_);
    ++at_;
  }

 private:
  const RowEntry* rows_;
  std::size_t at_;
  std::size_t end_;
};

// Merges the rows of side a with entries [j, jEnd) of b, each strictly ascending, into `out`, a
// row in both once; returns the end of what it wrote.
template <typename Side>
RowEntry* mergeInto(Side a, const RowVector& b, std::size_t j, std::size_t jEnd, RowEntry* out) {
  while (a.more() && j < jEnd) {
    prefetchAhead(b.data(), jEnd, j);
    int order = compareEntries(a.entry(), b[j]);
    if (order <= 0) {
      *out++ = a.entry();
      a.next();
      if (order == 0) ++j;
    } else {
      *out++ = b[j++];
    }
  }
  for (; a.more(); a.next()) *out++ = a.entry();
  return std::copy(b.begin() + static_cast<std::ptrdiff_t>(j),
                   b.begin() + static_cast<std::ptrdiff_t>(jEnd), out);
}

// Merges side a, given as its first `aHalf` rows (aFirst) and the rest (aSecond, whose first row
// is aMiddle), with b on two threads: aSecond, with the entries of b from the first one not below
// aMiddle, goes into the list's far part and is moved down behind the first part's entries.
// Returns the end of the merged entries.
template <typename Side>
RowEntry* mergeInTwo(Side aFirst, Side aSecond, std::size_t aHalf, const RowEntry& aMiddle,
                     const RowVector& b, RowEntry* out) {
  std::size_t bHalf = static_cast<std::size_t>(
      std::lower_bound(b.begin(), b.end(), aMiddle, entryLess) - b.begin());
  RowEntry* secondStart = out + aHalf + bHalf;
  RowEntry* firstEnd = nullptr;
  RowEntry* secondEnd = nullptr;
  runSideBySide(
      [&] { firstEnd = mergeInto(std::move(aFirst), b, 0, bHalf, out); },
      [&] { secondEnd = mergeInto(std::move(aSecond), b, bHalf, b.size(), secondStart); });
  RowEntry* end = std::move(secondStart, secondEnd, firstEnd);
  // The pages the second part left behind hold nothing now.
  discardPages(reinterpret_cast<const char*>(end), reinterpret_cast<const char*>(secondEnd));
  return end;
}

}  // namespace

std::string union_(TableCatalog& catalog, std::string arguments, UnionResult form) {
  TablePair sources = findTablePair(catalog, "union", arguments);
  std::string name = nextDerivedTableName(catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);

  // Both sides in row order, merged. The result keeps every row of both sides and is visited in
  // order at least once more, so input tables gather their texts in row order: that costs one
  // pass over each, and the passes to come read memory in order.
  RowSet& first = sources.first->rows;
  RowSet& second = sources.second->rows;
  if (form == UnionResult::kMergeOnly) {
    first.ordered(RowTexts::kSortByFirstByte);
    second.ordered(RowTexts::kSortByFirstByte);
    result.rows.assignMerge(first, second);
    catalog.addTable(std::move(result));
    return name;
  }
  // A first side that is a large input table is sorted by first byte without a list (see
  // RowSet::sortLinesByFirstByte) and merged from its sorted lines. Any other first side is
  // listed with its texts gathered; a large one is merged from its gathered lines, and its list
  // is given back before the second side is listed. Either way the second side's list, and then
  // the merged list, take memory just freed instead of fresh memory, which on a large table costs
  // far more to touch. The set makes its list again, without a sort, if it is listed later.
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
    const RowVector& a = first.ordered(RowTexts::kGatherInOrder);
    aSize = a.size();
    if (aSize > 0) aMiddle = a[aSize / 2];
    if (&first != &second && aSize >= kTwoThreadRows) gathered = first.releaseListKeepingLines();
    if (gathered.lines.empty()) aList = &a;
  }
  std::size_t aHalf = aSize / 2;
  std::vector<LineBlock>& aLines = gathered.lines;
  const RowVector& b = second.ordered(RowTexts::kGatherInOrder);
  // The list is sized for both sides, left unwritten (see large_allocator.h), and cut to what
  // the merge wrote.
  RowVector merged(aSize + b.size());
  bool twoThreads =
      aSize > 0 && merged.size() >= kTwoThreadRows && std::thread::hardware_concurrency() >= 2;
  RowEntry* end;
  if (aList == nullptr) {
    if (twoThreads && gathered.halves) {
      end = mergeInTwo(LineSide({aLines[0]}), LineSide({aLines[1]}), aHalf, aMiddle, b,
                       merged.data());
    } else {
      end = mergeInto(LineSide(std::move(aLines)), b, 0, b.size(), merged.data());
    }
  } else if (twoThreads) {
    // Writing a long list into fresh memory and comparing on the way is shared by two threads.
    end = mergeInTwo(ListSide(*aList, 0, aHalf), ListSide(*aList, aHalf, aSize), aHalf, aMiddle, b,
                     merged.data());
  } else {
    end = mergeInto(ListSide(*aList, 0, aSize), b, 0, b.size(), merged.data());
  }
  merged.resize(static_cast<std::size_t>(end - merged.data()));
  result.rows.assignOrdered(std::move(merged));
  catalog.addTable(std::move(result));
  return name;
}
