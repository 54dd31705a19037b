#include "operators/union.h"

#include <algorithm>
#include <thread>

#include "operators/derived_table.h"
#include "table/side_by_side.h"

namespace {

// A merge of at least this many entries in all is done on two threads.
constexpr std::size_t kTwoThreadRows = std::size_t{1} << 17;

// Merges entries [i, iEnd) of a and [j, jEnd) of b, each strictly ascending, into `out`, a row in
// both once; returns the end of what it wrote.
RowEntry* mergeInto(const RowVector& a, std::size_t i, std::size_t iEnd, const RowVector& b,
                    std::size_t j, std::size_t jEnd, RowEntry* out) {
  while (i < iEnd && j < jEnd) {
    prefetchAhead(a.data(), iEnd, i);
    prefetchAhead(b.data(), jEnd, j);
    int order = compareEntries(a[i], b[j]);
    if (order <= 0) {
      *out++ = a[i++];
      if (order == 0) ++j;
    } else {
      *out++ = b[j++];
    }
  }
  out = std::copy(a.begin() + static_cast<std::ptrdiff_t>(i),
                  a.begin() + static_cast<std::ptrdiff_t>(iEnd), out);
  return std::copy(b.begin() + static_cast<std::ptrdiff_t>(j),
                   b.begin() + static_cast<std::ptrdiff_t>(jEnd), out);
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
  const RowVector& a = first.ordered(RowTexts::kGatherInOrder);
  const RowVector& b = second.ordered(RowTexts::kGatherInOrder);
  if (form == UnionResult::kMergeOnly) {
    result.rows.assignMerge(first, second);
    catalog.addTable(std::move(result));
    return name;
  }
  // The list is sized for both sides, left unwritten (see large_allocator.h), and cut to what
  // the merge wrote.
  RowVector merged(a.size() + b.size());
  RowEntry* end;
  if (merged.size() >= kTwoThreadRows && !a.empty() && std::thread::hardware_concurrency() >= 2) {
    // Writing a long list into fresh memory and comparing on the way: the second half of a, with
    // the entries of b from the first one not below a's middle entry, is merged on a second
    // thread into the list's far part, and moved down behind the first part's entries.
    std::size_t aHalf = a.size() / 2;
    std::size_t bHalf = static_cast<std::size_t>(
        std::lower_bound(b.begin(), b.end(), a[aHalf], entryLess) - b.begin());
    RowEntry* secondStart = merged.data() + aHalf + bHalf;
    RowEntry* firstEnd = nullptr;
    RowEntry* secondEnd = nullptr;
    runSideBySide(
        [&] { firstEnd = mergeInto(a, 0, aHalf, b, 0, bHalf, merged.data()); },
        [&] { secondEnd = mergeInto(a, aHalf, a.size(), b, bHalf, b.size(), secondStart); });
    end = std::move(secondStart, secondEnd, firstEnd);
    // The pages the second part left behind hold nothing now.
    discardPages(reinterpret_cast<const char*>(end), reinterpret_cast<const char*>(secondEnd));
  } else {
    end = mergeInto(a, 0, a.size(), b, 0, b.size(), merged.data());
  }
  merged.resize(static_cast<std::size_t>(end - merged.data()));
  result.rows.assignOrdered(std::move(merged));
  catalog.addTable(std::move(result));
  return name;
}
