// Sorting a large table's lines into a buffer of their own, in row order, each row once, without
// a list of the whole table.
//
// A table sorted as one list sends every later read of a row's text to a random place in all of
// the table's memory, and on a large table each such read waits on memory. Here the lines are
// first copied, in one pass in order, into one region per first byte; each region, a small part
// of the table, is then listed, sorted and written back in row order while its texts are close
// at hand. The regions lie in byte order, so their lines, region after region, are the whole
// table in row order.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "memory/large_allocator.h"
#include "row/row_list.h"

namespace relalg {

// One region per value of a row's first byte. An empty row counts as byte 0, since it sorts
// before every other row.
inline constexpr std::size_t kFirstByteRegions = 256;

struct FirstByteLines {
  LargeBuffer text;
  // kFirstByteRegions blocks of lines in `text`, one after the other from its start: block k
  // holds, in row order, each once, the rows whose first byte is k. Many are empty.
  std::vector<LineBlock> blocks;
  std::size_t rows = 0;
  // The number of rows in each block.
  std::array<std::size_t, kFirstByteRegions> regionRows{};
};

// Sorts the rows of `lines` (blocks of lines, each line ending with '\n') into `sorted`. Returns
// false, and leaves `sorted` empty, when too many rows share one first byte for the regions to be
// small, or when there is no memory for the copy.
bool sortLinesByFirstByte(const std::vector<LineBlock>& lines, FirstByteLines& sorted);

// Sorts the rows of `lines` the same way but a few regions at a time, in room for about a quarter
// of the lines, and calls visit(region, lines) with each region's rows in row order, each once,
// as soon as they are sorted: from two threads at once, each call with a region of its own. The
// lines are valid only during the call. For a pass that reads each region once, this touches a
// quarter of the memory, for three more reads of `lines`. Returns false, and calls nothing, where
// sortLinesByFirstByte would.
bool visitLinesByFirstByte(const std::vector<LineBlock>& lines,
                           const std::function<void(std::size_t, LineBlock)>& visit);

}  // namespace relalg
