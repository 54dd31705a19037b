// What an ordered row set lists, as the storage layer reads it without making a list: the
// entries of a list, of a merge or of lines in row order, only those a bitmap keeps when there
// is one. For the storage layer only (set operations, filters, output); see row_set.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "row/line_scan.h"
#include "row/row.h"
#include "row/row_list.h"
#include "row/row_values.h"
#include "storage/merged_lists.h"
#include "storage/row_cursor.h"

namespace relalg {

// The entries an ordered set lists, without making a list of a view or a merge: entries
// [0, size) of `list`, or of `merge` when it is not null, or the rows of the blocks of `lines`
// (lines in row order) when that is not null; only those whose bit is set when bits is not null.
struct ListedRows {
  const RowEntry* list;
  std::size_t size;
  const std::uint64_t* bits;
  const MergedLists* merge = nullptr;
  const std::vector<LineBlock>* lines = nullptr;
};

// The rows of a set as it holds them: a list, a merge or lines in row order (only the entries a
// bitmap keeps, when there is one) and blocks of lines.
class RowSlice {
 public:
  RowSlice(ListedRows rows, std::vector<LineBlock> blocks)
      : list_(rows.list),
        size_(rows.size),
        bits_(rows.bits),
        merge_(rows.merge),
        lines_(rows.lines),
        blocks_(std::move(blocks)) {}

  // Calls visit(i, entry) for the kept entries in list order, i being the entry's index in the
  // whole list or merge.
  template <typename Visit>
  void forEachListed(Visit&& visit) const {
    if (merge_ != nullptr) {
      merge_->forEach(bits_, visit);
      return;
    }
    if (lines_ != nullptr) {
      std::size_t i = 0;
      for (LineCursor side(*lines_); side.more(); side.next(), ++i)
        if (bits_ == nullptr || bitIsSet(bits_, i)) visit(i, side.entry());
      return;
    }
    if (bits_ == nullptr) {
      for (std::size_t i = 0; i < size_; ++i) {
        prefetchAhead(i);
        visit(i, list_[i]);
      }
      return;
    }
    // A second walk over the kept entries runs kRowPrefetchDistance of them ahead of the visits
    // and fetches their texts.
    KeptPositions ahead(bits_, size_);
    std::size_t i;
    for (std::size_t k = 0; k < kRowPrefetchDistance && ahead.next(i); ++k)
      prefetchRowText(list_[i].row);
    KeptPositions kept(bits_, size_);
    while (kept.next(i)) {
      std::size_t j;
      if (ahead.next(j)) prefetchRowText(list_[j].row);
      visit(i, list_[i]);
    }
  }

  // Calls visit(text) with the text of every row (its data() is the Row): the list's in order,
  // then the blocks' lines.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    forEachListed([&](std::size_t, const RowEntry& entry) { visit(rowText(entry.row)); });
    for (const auto& [begin, end] : blocks_) {
      forEachLine(begin, end, [&visit](const char* line, std::size_t size) {
        visit(std::string_view(line, size - 1));
      });
    }
  }

  // The same with the row's first values cut: visit(text, values, found), values[0..found),
  // found <= count (see row_values.h).
  template <typename Visit>
  void forEachRowWithValues(std::size_t count, Visit&& visit) const {
    std::vector<std::string_view> values(count);
    forEachRow([&](std::string_view text) {
      visit(text, static_cast<const std::string_view*>(values.data()),
            cutRowValues(text, count, values.data()));
    });
  }

  // At least the number of distinct rows of a set that is not a view; see RowSet::sizeBound.
  std::size_t sizeBound() const;

 private:
  // The indices of the entries a bitmap keeps, in order.
  class KeptPositions {
   public:
    KeptPositions(const std::uint64_t* bits, std::size_t size)
        : bits_(bits), words_(bitWords(size)), size_(size) {}
    // The next kept index into `index`; false when there is none.
    bool next(std::size_t& index) {
      while (word_ == 0) {
        if (wordIndex_ == words_) return false;
        word_ = bits_[wordIndex_++];
        std::size_t base = (wordIndex_ - 1) * 64;
        if (size_ - base < 64) word_ &= (std::uint64_t{1} << (size_ - base)) - 1;
      }
      index = (wordIndex_ - 1) * 64 + static_cast<std::size_t>(std::countr_zero(word_));
      word_ &= word_ - 1;
      return true;
    }

   private:
    const std::uint64_t* bits_;
    std::size_t words_;
    std::size_t size_;
    std::size_t wordIndex_ = 0;
    std::uint64_t word_ = 0;
  };

  void prefetchAhead(std::size_t i) const {
    if (i + kRowPrefetchDistance < size_) prefetchRowText(list_[i + kRowPrefetchDistance].row);
  }

  const RowEntry* list_;
  std::size_t size_;
  const std::uint64_t* bits_;
  const MergedLists* merge_;
  const std::vector<LineBlock>* lines_;
  std::vector<LineBlock> blocks_;
};

// Whether listing a set made from lines gathers the row texts in row order (see RowSet), and
// whether a large input table may be sorted by first byte to that end (see
// RowSet::sortLinesByFirstByte): faster, but its sorted lines and its list are then both fresh
// memory, where a gather can take memory another list just gave back.
enum class RowTexts { kLeaveInPlace, kGatherInOrder, kSortByFirstByte };

}  // namespace relalg
