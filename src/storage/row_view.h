// One form of a row set: its rows as entries of another set's list, of a merge of two sets (see
// merged_lists.h), or of blocks of lines in row order (the set's own, or another set's), only
// those a bitmap keeps.
//
// The rows are entries [0, size) of the list, the merge or the lines whose bit in `bits` is set
// (all of them when `bits` is empty): `count` rows, in row order. The view owns its bitmap and
// shares the merge; it points into the list or the lines it views, which must outlive it and stay
// as they are (a set that is viewed never gives its list back).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "row/row.h"
#include "row/row_list.h"
#include "storage/merged_lists.h"

namespace relalg {

struct RowView {
  const RowEntry* list = nullptr;
  std::shared_ptr<const MergedLists> merge;
  std::size_t size = 0;
  RowBits bits;
  std::size_t count = 0;
  std::vector<LineBlock> lines;

  // Whether the set holds its rows this way at all.
  bool active() const { return list != nullptr || merge != nullptr || !lines.empty(); }
};

}  // namespace relalg
