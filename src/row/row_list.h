// Lists of rows in memory, and fetching their texts ahead of a loop over them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "memory/large_allocator.h"
#include "row/row.h"

namespace relalg {

using RowVector = LargeVector<RowEntry>;

// Which positions of a list something keeps: position i when bit i % 64 of word i / 64 is set.
// The bitmap of a list of millions of rows is itself large.
using RowBits = LargeVector<std::uint64_t>;

// Lines of text held as they were read: [first, second), every line ending with '\n'.
using LineBlock = std::pair<const char*, const char*>;

// A sorted list's row texts lie scattered over memory: loops over a list fetch the text of the
// row this many entries ahead of the one they work on, so that its cache miss overlaps their work.
inline constexpr std::size_t kRowPrefetchDistance = 32;

// Fetches the cache lines that hold a row text's first 32 bytes, all of most rows: a text that
// starts late in a line runs on into the next one, and finding its end or copying it would wait
// on that line too. (The second address is formed as a number: it may lie past the end of the
// text's buffer, where a fetch may reach but a pointer may not point.)
inline void prefetchRowText(Row row) {
  __builtin_prefetch(row);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(row) + 31));
}

inline void prefetchAhead(const RowEntry* rows, std::size_t size, std::size_t i) {
  if (i + kRowPrefetchDistance < size) prefetchRowText(rows[i + kRowPrefetchDistance].row);
}
inline void prefetchAhead(const RowVector& rows, std::size_t i) {
  prefetchAhead(rows.data(), rows.size(), i);
}

// Fetches the row texts of a list ahead of a position that moves forward by any steps: every
// entry up to a fixed distance beyond it, each once.
class PrefetchCursor {
 public:
  explicit PrefetchCursor(const RowVector& rows, std::size_t from = 0) : rows_(rows), next_(from) {}
  void upTo(std::size_t position) {
    std::size_t end = std::min(rows_.size(), position + kRowPrefetchDistance);
    for (; next_ < end; ++next_) prefetchRowText(rows_[next_].row);
  }

 private:
  const RowVector& rows_;
  std::size_t next_;
};

// Entries [begin, end) of a sorted list in order, for a merge or a walk (a LineSide reads rows
// from lines instead): the texts lie all over memory, so they are fetched ahead of the
// comparisons.
class ListSide {
 public:
  ListSide(const RowVector& rows, std::size_t begin, std::size_t end)
      : rows_(rows.data()), at_(begin), end_(end) {}
  explicit ListSide(const RowVector& rows) : ListSide(rows, 0, rows.size()) {}
  bool more() const { return at_ != end_; }
  const RowEntry& entry() const { return rows_[at_]; }
  void next() {
    prefetchAhead(rows_, end_, at_);
    ++at_;
  }

 private:
  const RowEntry* rows_;
  std::size_t at_;
  std::size_t end_;
};

}  // namespace relalg
