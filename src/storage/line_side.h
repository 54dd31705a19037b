// Reading rows in order straight from blocks of lines that hold them (a gathered set's texts, see
// RowSet::gatheredLines, or a set's own lines), each entry made as it is reached, so that a merge
// or a walk over the rows needs no list of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "row/row.h"
#include "row/row_list.h"

namespace relalg {

class LineSide {
 public:
  explicit LineSide(std::vector<LineBlock> blocks) : blocks_(std::move(blocks)) { enterBlock(); }
  bool more() const { return block_ < blocks_.size(); }
  const RowEntry& entry() const { return entry_; }
  // The size of the entry's line, its '\n' included.
  std::size_t lineSize() const { return static_cast<std::size_t>(next_ - entry_.row); }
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

}  // namespace relalg
