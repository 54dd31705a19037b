// The rows of one table: a set of row texts, listed in row order (see row.h).
//
// Inserting is cheap and may leave the set unsorted and holding duplicates; the set is sorted
// and its duplicates removed in bulk the first time it is listed. Operators that produce their
// rows in order already hand them over with assignOrdered and skip the sort.
#pragma once

#include <cstddef>

#include "table/large_allocator.h"
#include "table/row.h"

using RowVector = LargeVector<RowEntry>;

class RowSet {
 public:
  void insert(Row row) { insert(RowEntry(row)); }
  void insert(RowEntry entry) {
    if (ordered_ && !rows_.empty() && !entryLess(rows_.back(), entry)) ordered_ = false;
    rows_.push_back(entry);
  }

  // Replaces the content with rows in any order, repeats allowed.
  void assignUnordered(RowVector rows) {
    rows_ = std::move(rows);
    ordered_ = rows_.size() < 2;
  }

  // Replaces the content with rows that are strictly ascending in row order.
  void assignOrdered(RowVector rows) {
    rows_ = std::move(rows);
    ordered_ = true;
  }

  // Every row once, in row order.
  const RowVector& ordered() {
    if (!ordered_) normalize();
    return rows_;
  }

  // Every row at least once, in no particular order. Enough for work whose outcome does not
  // depend on order or repetition, and cheaper than ordered() on a set not yet sorted.
  const RowVector& unordered() const { return rows_; }
  bool isOrdered() const { return ordered_; }

  bool empty() const { return rows_.empty(); }
  // The number of distinct rows.
  std::size_t size() { return ordered().size(); }

 private:
  void normalize();

  RowVector rows_;
  bool ordered_ = true;
};
