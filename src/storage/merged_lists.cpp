/*
 * Both constructors size two zeroed bitmaps for sides with no row in common, then pass cursors to
 * one loop that compares the sides once and records the outcome for later walks.
 */
#include "storage/merged_lists.h"

namespace relalg {

template <RowCursor Side>
void MergedLists::mergeSides(Side first, Side second) {
  std::size_t position = 0;
  std::size_t passed = 0;  // rows of the second side equal to one of the first
  // With rows a, c and a, b: position 0 sets passesSecond_, position 1 sets takesSecond_, c is
  // left over, and size_ becomes 2 + 2 - 1 = 3.
  for (; first.more() && second.more(); ++position) {
    int order = compareEntries(first.entry(), second.entry());
    if (order <= 0) {
      first.next();
      if (order == 0) {
        setBit(passesSecond_.data(), position);
        second.next();
        ++passed;
      }
    } else {
      setBit(takesSecond_.data(), position);
      second.next();
    }
  }
  // The rest is one side's: the first's take no bits, the second's each set theirs.
  size_ = sizes_[0] + sizes_[1] - passed;
  // If both sides ended together, position already equals size_ and no bit is set.
  if (!first.more()) {
    for (; position < size_; ++position) setBit(takesSecond_.data(), position);
  }
}

MergedLists::MergedLists(const RowVector& first, const RowVector& second)
    : lists_{first.data(), second.data()},
      sizes_{first.size(), second.size()},
      takesSecond_(bitWords(first.size() + second.size()), 0),
      passesSecond_(takesSecond_.size(), 0) {
  mergeSides(ListCursor(first), ListCursor(second));
}

// The row counts must be exact: size_ is computed from them, and too high a count would send
// forEach past the last line.
MergedLists::MergedLists(LineBlock first, std::size_t firstRows, LineBlock second,
                         std::size_t secondRows)
    : lists_{nullptr, nullptr},
      sizes_{firstRows, secondRows},
      takesSecond_(bitWords(sizes_[0] + sizes_[1]), 0),
      passesSecond_(takesSecond_.size(), 0),
      fromLines_(true),
      lines_{first, second} {
  mergeSides(LineCursor({first}), LineCursor({second}));
}

}  // namespace relalg
