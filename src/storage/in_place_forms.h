// Three forms of a row set that read their rows where they lie, with no list of their own (see
// row_set.h and docs/storage.md); the other two hold a list (list_forms.h).
//
// Plain values; the set that holds one is its only owner. A view or a merge reads rows that
// other sets hold: those sets count the set holding it as a viewer (viewers.h), and so keep their
// lists and texts as they are while it lives. A view owns its bitmap; a merge is shared by the
// views of it.
#pragma once

#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "row/row.h"
#include "row/row_list.h"
#include "storage/merged_lists.h"

namespace relalg {

// Blocks of lines that hold the rows in row order, each once: texts the set gathered or sorted
// by first byte into a buffer of its own, or lines kept elsewhere for as long as the set (see
// RowSet::assignOrderedLines).
struct OrderedLines {
  std::vector<LineBlock> lines;
  std::size_t count = 0;  // the rows the lines hold
};

// What a view keeps rows of: the entries of a list, the rows of blocks of lines in row order (as
// an OrderedLines holds them), or the rows of a merge.
using ViewedRows =
    std::variant<const RowEntry*, std::vector<LineBlock>, std::shared_ptr<const MergedLists>>;

// The rows of another set that a bitmap keeps: bit i stands for the i-th of the `size` rows of
// `source`, in row order.
struct BitView {
  ViewedRows source;
  std::size_t size = 0;
  RowBits bits;
  std::size_t count = 0;  // the bits set
};

// The rows of two ordered sets, merged without a list of the merge (see merged_lists.h).
struct MergeView {
  std::shared_ptr<const MergedLists> merge;
};

}  // namespace relalg
