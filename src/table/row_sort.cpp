#include "table/row_sort.h"

#include <algorithm>
#include <cstdint>

namespace {

struct KeyedRow {
  std::uint64_t key;
  Row row;
};

bool keyedLess(const KeyedRow& a, const KeyedRow& b) {
  if (a.key != b.key) return a.key < b.key;
  return rowLess(a.row, b.row);
}

}  // namespace

void sortUniqueRows(RowVector& rows) {
  if (rows.size() < 2) return;
  // Sorting on an eight-byte key decides most comparisons without touching the row texts, which
  // lie scattered over memory.
  LargeVector<KeyedRow> keyed;
  keyed.reserve(rows.size());
  for (Row row : rows) keyed.push_back({rowKey(row), row});
  std::sort(keyed.begin(), keyed.end(), keyedLess);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    if (kept > 0 && keyed[i].key == keyed[i - 1].key && rowEqual(keyed[i].row, rows[kept - 1]))
      continue;
    rows[kept++] = keyed[i].row;
  }
  rows.resize(kept);
}
