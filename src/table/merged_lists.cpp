/*
 * Two ascending sides are merged without copying an entry: each result position gets one bit
 * telling which side supplies it and one telling that the second side's equal entry is skipped.
 * Both constructors size the zeroed bits for no ties, then run the same walk over lists or lines.
 */
#include "table/merged_lists.h"

#include "table/line_scan.h"

template <typename Side>
void MergedLists::mergeSides(Side first, Side second) {
  std::size_t position = 0;
  for (; first.more() && second.more(); ++position) {
    int order = compareEntries(first.entry(), second.entry());
    std::uint64_t bit = std::uint64_t{1} << (position % 64);
    if (order <= 0) {
      first.next();
      // On a tie the first side's entry stands and both sides advance: a, c merged with b, c takes
      // b at position 1, passes c at position 2 and ends with size 3.
      if (order == 0) {
        passesSecond_[position / 64] |= bit;
        second.next();
      }
    } else {
      takesSecond_[position / 64] |= bit;
      second.next();
    }
  }
  // A zero bit already means the first side, so its remaining entries are only counted.
  for (; first.more(); first.next()) ++position;
  for (; second.more(); second.next(), ++position)
    takesSecond_[position / 64] |= std::uint64_t{1} << (position % 64);
  size_ = position;
}

MergedLists::MergedLists(const RowVector& first, const RowVector& second)
    : lists_{first.data(), second.data()},
      sizes_{first.size(), second.size()},
      takesSecond_((first.size() + second.size() + 63) / 64, 0),
      passesSecond_(takesSecond_.size(), 0) {
  mergeSides(ListSide(first), ListSide(second));
}

MergedLists::MergedLists(LineBlock first, LineBlock second)
    : lists_{nullptr, nullptr},
      sizes_{countLineFeeds(first.first, first.second),
             countLineFeeds(second.first, second.second)},
      takesSecond_((sizes_[0] + sizes_[1] + 63) / 64, 0),
      passesSecond_(takesSecond_.size(), 0),
      fromLines_(true),
      lines_{first, second} {
  mergeSides(LineSide({first}), LineSide({second}));
}
