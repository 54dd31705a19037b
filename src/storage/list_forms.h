// Two forms of a row set that hold their rows in a list of their own (see row_set.h and
// docs/storage.md); the others read their rows where they lie (in_place_forms.h).
//
// The list's entries point at texts the set does not own by being listed: input lines, the
// arena's lines, or texts the set itself gathered. Plain values; the set that holds one is its
// only owner.
#pragma once

#include <vector>

#include "row/row_list.h"

namespace relalg {

// Rows in any order, repeats allowed: entries of a list and blocks of lines not listed yet (each
// line one row, ending with '\n'). Read in order, they are sorted into a SortedList.
struct UnsortedRows {
  RowVector list;
  std::vector<LineBlock> lines;
};

// Every row once, in row order. When the list was made from blocks of lines alone, `madeFrom`
// keeps them while the list holds no row they lack: the list can then be given back and made
// again from them (without a sort when they are in row order, as gathered texts are).
struct SortedList {
  RowVector list;
  std::vector<LineBlock> madeFrom;
};

}  // namespace relalg
