// Sorting large row lists into row order.
#pragma once

#include <cstddef>

#include "row/row_list.h"

namespace relalg {

// Lists (and, within a list, runs of rows sharing a long prefix) from tuning().parallelSortRows
// rows on are split by key and sorted on two threads when the machine has a second core.

// Sorts the rows into row order and removes repeated rows.
void sortUniqueRows(RowVector& rows);

// The same for the entries [begin, end) on this thread alone, with `scratch` (any size, even none)
// as room for the radix passes; returns the end of the kept rows, which start at `begin`.
RowEntry* sortUniqueRange(RowEntry* begin, RowEntry* end, RowVector& scratch);

}  // namespace relalg
