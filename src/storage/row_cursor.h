// Cursors: rows of an ordered set read in row order, one at a time, from whatever holds them.
//
// Every cursor keeps one contract, the concept RowCursor below, and walks over two sets
// (merge_walk.h) are written once for any pair of cursors:
//   ListCursor      entries of a sorted list; the texts lie all over memory and are fetched ahead
//   LineCursor      lines that hold rows in row order (gathered texts, a set's own lines), each
//                   entry made as it is reached, so that no list is needed
//   KeptLineCursor  the same, only the lines a bitmap keeps (a view of a set of own lines)
//   SetCursor       any form of an ordered row set (set_cursor.h)
// A cursor reads what it is given and owns nothing: the list or lines must outlive it.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "row/line_scan.h"
#include "row/row.h"
#include "row/row_list.h"

namespace relalg {

// What every cursor does. A cursor stands at one row at a time, the rows strictly ascending in
// row order (each once):
//   more()        true while a row is at the cursor
//   entry()       that row, with its key; only while more(), valid until the cursor moves
//   next()        moves on to the next row; only while more()
//   fetchAhead()  fetches the texts of the rows a walk will reach soon, so that their cache misses
//                 overlap the walk's work; a no-op where rows are read in memory order
// Cursors are small values: a walk takes its own copy and moves it, the original stays put.
template <typename Cursor>
concept RowCursor = std::copy_constructible<Cursor> &&
    requires(Cursor cursor, const Cursor& reading) {
  { reading.more() } -> std::same_as<bool>;
  { reading.entry() } -> std::same_as<const RowEntry&>;
  cursor.next();
  cursor.fetchAhead();
};

// A cursor that can also move on to a row and be cut at one, for walks split over two threads:
//   seek(row)          moves to the first row not before `row`; returns how many rows it passed
//   cut(row, passed)   the rows before `row` and the rest, as two cursors; `passed` is set to
//                      the number of the first
template <typename Cursor>
concept SplittableRowCursor = RowCursor<Cursor> &&
    requires(Cursor cursor, const Cursor& reading, const RowEntry& row, std::size_t& passed) {
  { cursor.seek(row) } -> std::same_as<std::size_t>;
  { reading.cut(row, passed) } -> std::same_as<std::pair<Cursor, Cursor>>;
};

// Entries [begin, end) of a sorted list.
class ListCursor {
 public:
  ListCursor(const RowVector& rows, std::size_t begin, std::size_t end)
      : rows_(rows.data()), at_(begin), end_(end), fetched_(begin) {}
  explicit ListCursor(const RowVector& rows) : ListCursor(rows, 0, rows.size()) {}
  bool more() const { return at_ != end_; }
  const RowEntry& entry() const { return rows_[at_]; }
  void next() { ++at_; }
  // Every entry up to kRowPrefetchDistance beyond the cursor, each once: a walk may pass several
  // entries in one step.
  void fetchAhead() {
    std::size_t until = std::min(end_, at_ + kRowPrefetchDistance);
    for (; fetched_ < until; ++fetched_) prefetchRowText(rows_[fetched_].row);
  }
  // Moves to the first entry not before `row` and returns how many entries it passed.
  std::size_t seek(const RowEntry& row) {
    std::size_t from = at_;
    at_ = static_cast<std::size_t>(std::lower_bound(rows_ + at_, rows_ + end_, row, entryLess) -
                                   rows_);
    fetched_ = std::max(fetched_, at_);
    return at_ - from;
  }
  // The entries before `row` and the rest, as two cursors; `passed` is set to the number of the
  // first.
  std::pair<ListCursor, ListCursor> cut(const RowEntry& row, std::size_t& passed) const {
    ListCursor rest = *this;
    passed = rest.seek(row);
    ListCursor before = *this;
    before.end_ = rest.at_;
    return {before, rest};
  }

 private:
  const RowEntry* rows_;
  std::size_t at_;
  std::size_t end_;
  std::size_t fetched_;
};

// The first line of `lines`, whose lines are in row order, whose row does not sort before
// `row`; the end of `lines` when there is none.
inline const char* firstLineNotBefore(LineBlock lines, const RowEntry& row) {
  const char* low = lines.first;
  const char* high = lines.second;
  // Both are line starts; a probe between them backs up to the start of its line.
  while (low < high) {
    const char* probe = low + (high - low) / 2;
    while (probe > low && probe[-1] != '\n') --probe;
    if (entryLess(RowEntry(probe), row)) {
      low = probe + rowLength(probe) + 1;
    } else {
      high = probe;
    }
  }
  return low;
}

class LineCursor {
 public:
  explicit LineCursor(std::vector<LineBlock> blocks) : blocks_(std::move(blocks)) { enterBlock(); }
  bool more() const { return block_ < blocks_.size(); }
  const RowEntry& entry() const { return entry_; }
  // The size of the entry's line, its '\n' included.
  std::size_t lineSize() const { return static_cast<std::size_t>(next_ - entry_.row); }
  void fetchAhead() {}
  // Moves to the first row not before `row` and returns how many rows it passed.
  std::size_t seek(const RowEntry& row) {
    std::size_t passed = 0;
    for (; more(); ++block_, enterBlock()) {
      LineBlock rest(entry_.row, blocks_[block_].second);
      const char* at = firstLineNotBefore(rest, row);
      passed += countLineFeeds(rest.first, at);
      if (at != rest.second) {
        load(at);
        return passed;
      }
    }
    return passed;
  }
  // The rows before `row` and the rest, as two cursors; `passed` is set to the number of the
  // first.
  std::pair<LineCursor, LineCursor> cut(const RowEntry& row, std::size_t& passed) const {
    LineCursor rest = *this;
    passed = rest.seek(row);
    std::vector<LineBlock> before;
    for (std::size_t block = block_; more() && block <= rest.block_ && block < blocks_.size();
         ++block) {
      const char* begin = block == block_ ? entry_.row : blocks_[block].first;
      const char* end =
          rest.more() && block == rest.block_ ? rest.entry_.row : blocks_[block].second;
      before.emplace_back(begin, end);
    }
    return {LineCursor(std::move(before)), std::move(rest)};
  }
  void next() {
    if (next_ == blocks_[block_].second) {
      ++block_;
      enterBlock();
    } else {
      load(next_);
    }
  }

 private:
  void enterBlock() {
    while (block_ < blocks_.size() && blocks_[block_].first == blocks_[block_].second) ++block_;
    if (block_ < blocks_.size()) load(blocks_[block_].first);
  }

  // Makes the entry of the line at `line` and finds where the next one starts.
  void load(Row line) {
    std::size_t length = rowLength(line);
    next_ = line + length + 1;
    entry_.row = line;
    // The key from one load of eight bytes where the block holds them, the bytes from the '\n'
    // on cleared: the same number rowKey makes a byte at a time.
    if (std::endian::native == std::endian::little && blocks_[block_].second - line >= 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, line, 8);
      bytes = __builtin_bswap64(bytes);
      entry_.key = length >= 8   ? bytes
                   : length == 0 ? 0
                                 : bytes & ~(~std::uint64_t{0} >> (8 * length));
    } else {
      entry_.key = rowKey(line);
    }
  }

  std::vector<LineBlock> blocks_;
  std::size_t block_ = 0;
  Row next_ = nullptr;  // the line after the entry's
  RowEntry entry_{};
};

// Rows in row order from lines that hold them in order, only those a bitmap keeps (all of them
// without one): bit i stands for the i-th row of the lines.
class KeptLineCursor {
 public:
  // From the first row not before `from`, or from the first row when `from` is null.
  KeptLineCursor(const std::vector<LineBlock>& lines, const std::uint64_t* bits,
                 const RowEntry* from)
      : lines_(lines), bits_(bits) {
    if (from != nullptr) index_ = lines_.seek(*from);
    skipUnkept();
  }
  bool more() const { return lines_.more(); }
  const RowEntry& entry() const { return lines_.entry(); }
  void next() {
    lines_.next();
    ++index_;
    skipUnkept();
  }
  void fetchAhead() {}

 private:
  void skipUnkept() {
    if (bits_ == nullptr) return;
    while (lines_.more() && !bitIsSet(bits_, index_)) {
      lines_.next();
      ++index_;
    }
  }

  LineCursor lines_;
  const std::uint64_t* bits_;
  std::size_t index_ = 0;  // the row's position in the lines
};

static_assert(SplittableRowCursor<ListCursor>);
static_assert(SplittableRowCursor<LineCursor>);
static_assert(RowCursor<KeptLineCursor>);

}  // namespace relalg
