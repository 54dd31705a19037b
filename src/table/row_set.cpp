#include "table/row_set.h"

#include <algorithm>

#include "table/row_sort.h"

void RowSet::listBlocks() {
  rows_.reserve(sizeBound());
  forEachBlockLine([this](std::string_view text) { rows_.emplace_back(text.data()); });
  blocks_.clear();
}

void RowSet::normalize() {
  if (!blocks_.empty()) listBlocks();
  // Rows that arrive in order (a sorted input file) need no sort.
  bool sorted = true;
  for (std::size_t i = 1; i < rows_.size() && sorted; ++i)
    sorted = entryLess(rows_[i - 1], rows_[i]);
  if (!sorted) sortUniqueRows(rows_);
  ordered_ = true;
}
