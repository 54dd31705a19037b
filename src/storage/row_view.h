// The forms of a row set that read their rows in place: entries of another set's list, of a
// merge of two sets (see merged_lists.h), or of blocks of lines in row order (the set's own text,
// lines kept elsewhere, or those another set reads), only those a bitmap keeps.
//
// The rows are entries [0, size) of the list, the merge or the lines whose bit in `bits` is set
// (all of them when `bits` is empty): `count` rows, in row order. The view owns its bitmap and
// shares the merge; it points into the list or the lines it reads, whose owner counts the set
// holding the view as a viewer (viewers.h) and so keeps them as they are.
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
};

}  // namespace relalg
