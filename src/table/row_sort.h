// Sorting large row lists into row order.
#pragma once

#include <cstddef>

#include "table/row_set.h"

// Lists (and, within a list, runs of rows sharing a long prefix) from this many rows on are
// split by key and sorted on two threads when the machine has a second core. Measured on two
// cores: below about 30000 rows starting a thread costs more than it saves, at 50000 the split
// still loses when the second core is busy elsewhere, at 75000 it wins either way.
inline constexpr std::size_t kParallelSortRows = 65536;

// Sorts the rows into row order and removes repeated rows.
void sortUniqueRows(RowVector& rows);

// The same for the entries [begin, end) on this thread alone, with `scratch` (any size, even none)
// as room for the radix passes; returns the end of the kept rows, which start at `begin`.
RowEntry* sortUniqueRange(RowEntry* begin, RowEntry* end, RowVector& scratch);
