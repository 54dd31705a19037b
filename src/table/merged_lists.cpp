#include "table/merged_lists.h"

MergedLists::MergedLists(const RowVector& first, const RowVector& second)
    : lists_{first.data(), second.data()},
      sizes_{first.size(), second.size()},
      takesSecond_((first.size() + second.size() + 63) / 64, 0),
      passesSecond_(takesSecond_.size(), 0) {
  std::size_t i = 0, j = 0, position = 0;
  for (; i < first.size() && j < second.size(); ++position) {
    prefetchAhead(first, i);
    prefetchAhead(second, j);
    int order = compareEntries(first[i], second[j]);
    std::uint64_t bit = std::uint64_t{1} << (position % 64);
    if (order <= 0) {
      ++i;
      if (order == 0) {
        passesSecond_[position / 64] |= bit;
        ++j;
      }
    } else {
      takesSecond_[position / 64] |= bit;
      ++j;
    }
  }
  position += first.size() - i;
  for (; j < second.size(); ++j, ++position)
    takesSecond_[position / 64] |= std::uint64_t{1} << (position % 64);
  size_ = position;
}
