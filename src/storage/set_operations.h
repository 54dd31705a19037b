// Set operations over two row sets, each a walk of both sides in row order (merge_walk.h). They
// choose how to read each side (its list, its gathered lines, its lines sorted by first byte, on
// one thread or two) and how the result holds its rows (see row_set.h); the rows are the same
// whichever they choose.
//
// The sides may be the same set. Both may be sorted, listed or gathered on the way (a side is
// never changed as a set of rows). The result may keep views of a side's list or lines: the
// sides must outlive it.
#pragma once

#include "storage/merge_walk.h"
#include "storage/row_set.h"

namespace relalg {

// Sets `result` to the rows of `a` that B lacks (kNotInB) or holds (kInB). A keeps every row.
void filterRows(RowSet& a, RowSet& b, Membership keep, RowSet& result);

// Sets `result` to the rows of both sets. `onlyShown` tells that nothing but the output reads the
// result: it is then best held as a merge of the two sides' lists (see merged_lists.h).
void mergeRows(RowSet& first, RowSet& second, bool onlyShown, RowSet& result);

}  // namespace relalg
