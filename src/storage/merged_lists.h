// Two sorted lists, or two blocks of lines in row order, merged without a list of the merge.
//
// The merge of two large sorted lists (a union) is as long as both; writing it out as a list of
// its own costs as much fresh memory as one of them. Instead, each position of the merged
// sequence keeps two bits: whether it takes the second side's next row, and whether it takes
// the first side's next row while passing over an equal one of the second. Walking the merge
// then reads the two sides in order and compares nothing. Sides held as lines in row order (a
// table sorted by first byte) need no list at all: the walk reads the rows from the lines.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "row/row_list.h"
#include "storage/row_cursor.h"

namespace relalg {

class MergedLists {
 public:
  // Merges two lists, each strictly ascending in row order; a row in both is kept once. The
  // lists must stay as they are while the merge exists.
  MergedLists(const RowVector& first, const RowVector& second);
  // The same for two blocks of lines, each holding its rows (firstRows and secondRows of them) in
  // row order, each once. The lines must stay as they are while the merge exists.
  MergedLists(LineBlock first, std::size_t firstRows, LineBlock second, std::size_t secondRows);

  // The number of distinct rows of both lists.
  std::size_t size() const { return size_; }

  // Calls visit(i, entry) for the merged positions in order, only those whose bit `kept` sets
  // when it is not null.
  template <typename Visit>
  void forEach(const std::uint64_t* kept, Visit&& visit) const {
    if (fromLines_) {
      forEachOfLines(kept, visit);
      return;
    }
    const RowEntry* first = lists_[0];
    const RowEntry* second = lists_[1];
    std::size_t i = 0, j = 0;
    for (std::size_t word = 0, base = 0; base < size_; ++word, base += 64) {
      std::uint64_t takesSecond = takesSecond_[word];
      std::uint64_t passesSecond = passesSecond_[word];
      std::size_t count = std::min<std::size_t>(64, size_ - base);
      std::uint64_t keep = kept != nullptr ? kept[word] : ~std::uint64_t{0};
      if (keep == 0) {
        // Bits past the end are clear, so whole-word counts are right for the last word too.
        i += count - static_cast<std::size_t>(std::popcount(takesSecond));
        j += static_cast<std::size_t>(std::popcount(takesSecond | passesSecond));
        continue;
      }
      // The word's kept entries are found first, with their texts fetched, and visited after:
      // finding them is a short loop of bit operations, and the visits overlap the fetches.
      const RowEntry* entries[64];
      std::size_t found = 0;
      for (std::size_t bit = 0; bit < count; ++bit) {
        std::size_t fromSecond = (takesSecond >> bit) & 1;
        // Which list a position takes follows no pattern: it is picked by masks, not a branch.
        auto mask = std::uintptr_t{0} - fromSecond;
        const auto* entry = reinterpret_cast<const RowEntry*>(
            (reinterpret_cast<std::uintptr_t>(first + i) & ~mask) |
            (reinterpret_cast<std::uintptr_t>(second + j) & mask));
        entries[found] = entry;
        found += (keep >> bit) & 1;
        i += fromSecond ^ 1;
        j += fromSecond | ((passesSecond >> bit) & 1);
      }
      for (std::size_t k = 0; k < found; ++k) prefetchRowText(entries[k]->row);
      std::uint64_t positions = keep;
      for (std::size_t k = 0; k < found; ++k, positions &= positions - 1)
        visit(base + static_cast<std::size_t>(std::countr_zero(positions)), *entries[k]);
    }
  }

  // Whether position p of the merge takes the second side's next row; and whether it takes the
  // first side's next row while passing over an equal one of the second.
  bool takesSecond(std::size_t p) const { return bitIsSet(takesSecond_.data(), p); }
  bool passesSecond(std::size_t p) const { return bitIsSet(passesSecond_.data(), p); }
  // The lines of side 0 or 1, when the sides are lines.
  LineBlock lineBlock(std::size_t side) const { return lines_[side]; }

  // Whether the sides are lines, and if so, the bytes of both.
  bool fromLines() const { return fromLines_; }
  std::size_t lineBytes() const {
    return static_cast<std::size_t>((lines_[0].second - lines_[0].first) +
                                    (lines_[1].second - lines_[1].first));
  }

  // The two lists' entries, which stand in for the merged ones where a sample of them does.
  const RowEntry* first() const { return lists_[0]; }
  std::size_t firstSize() const { return sizes_[0]; }
  const RowEntry* second() const { return lists_[1]; }
  std::size_t secondSize() const { return sizes_[1]; }

 private:
  // Sets the bits by merging two sides.
  template <RowCursor Side>
  void mergeSides(Side first, Side second);

  template <typename Visit>
  void forEachOfLines(const std::uint64_t* kept, Visit&& visit) const {
    LineCursor first({lines_[0]});
    LineCursor second({lines_[1]});
    for (std::size_t word = 0, base = 0; base < size_; ++word, base += 64) {
      std::uint64_t takesSecond = takesSecond_[word];
      std::uint64_t passesSecond = passesSecond_[word];
      std::size_t count = std::min<std::size_t>(64, size_ - base);
      std::uint64_t keep = kept != nullptr ? kept[word] : ~std::uint64_t{0};
      for (std::size_t bit = 0; bit < count; ++bit) {
        bool fromSecond = (takesSecond >> bit) & 1;
        if ((keep >> bit) & 1) visit(base + bit, fromSecond ? second.entry() : first.entry());
        if (fromSecond) {
          second.next();
        } else {
          first.next();
          if ((passesSecond >> bit) & 1) second.next();
        }
      }
    }
  }

  const RowEntry* lists_[2];
  std::size_t sizes_[2];
  // Position p takes the second list's next entry.
  RowBits takesSecond_;
  // Position p takes the first list's next entry, equal to the second's next, which is passed.
  RowBits passesSecond_;
  std::size_t size_ = 0;
  bool fromLines_ = false;
  LineBlock lines_[2] = {};
};

}  // namespace relalg
