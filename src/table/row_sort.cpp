#include "table/row_sort.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr std::size_t kSmallRange = 48;

void sortByComparison(RowEntry* begin, RowEntry* end) {
  std::sort(begin, end, [](const RowEntry& a, const RowEntry& b) { return entryLess(a, b); });
}

// Most-significant-digit radix sort on the eight key bytes, in place (American flag sort): the
// key bytes are spread evenly enough in real rows that two or three passes leave small ranges,
// which a comparison sort finishes. Ranges whose keys are all equal fall back to comparing the
// row texts. Recursion depth is at most eight.
void radixSort(RowEntry* begin, RowEntry* end, int byte) {
  std::size_t size = static_cast<std::size_t>(end - begin);
  if (size <= kSmallRange || byte == 8) {
    sortByComparison(begin, end);
    return;
  }
  int shift = 56 - 8 * byte;
  auto digit = [shift](const RowEntry& entry) {
    return static_cast<unsigned>(entry.key >> shift) & 0xffu;
  };
  std::size_t count[256] = {};
  for (RowEntry* entry = begin; entry != end; ++entry) ++count[digit(*entry)];
  if (count[digit(*begin)] == size) {
    radixSort(begin, end, byte + 1);
    return;
  }
  std::size_t head[256], tail[256];
  std::size_t offset = 0;
  for (int bucket = 0; bucket < 256; ++bucket) {
    head[bucket] = offset;
    offset += count[bucket];
    tail[bucket] = offset;
  }
  for (int bucket = 0; bucket < 256; ++bucket) {
    while (head[bucket] < tail[bucket]) {
      RowEntry entry = begin[head[bucket]];
      unsigned target = digit(entry);
      while (target != static_cast<unsigned>(bucket)) {
        std::swap(entry, begin[head[target]++]);
        target = digit(entry);
      }
      begin[head[bucket]++] = entry;
    }
  }
  std::size_t start = 0;
  for (int bucket = 0; bucket < 256; ++bucket) {
    if (count[bucket] > 1) radixSort(begin + start, begin + start + count[bucket], byte + 1);
    start += count[bucket];
  }
}

}  // namespace

void sortUniqueRows(RowVector& rows) {
  if (rows.size() < 2) return;
  radixSort(rows.data(), rows.data() + rows.size(), 0);
  std::size_t kept = 1;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const RowEntry& last = rows[kept - 1];
    if (rows[i].key == last.key && compareRows(rows[i].row, last.row) == 0) continue;
    rows[kept++] = rows[i];
  }
  rows.resize(kept);
}
