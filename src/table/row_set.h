// The rows of one table: a set of row texts, listed in row order (see row.h).
//
// Inserting is cheap and may leave the set unsorted and holding duplicates; the set is sorted
// and its duplicates removed in bulk the first time it is listed. Operators that produce their
// rows in order already hand them over with assignOrdered and skip the sort.
//
// Rows read from a file can be given as whole blocks of lines (insertLines): a block stays as
// it is until the rows are listed, so that work which only needs to visit each row once
// (forEachRow) never builds a list of a large table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "table/large_allocator.h"
#include "table/row.h"

using RowVector = LargeVector<RowEntry>;

// A sorted list's row texts lie scattered over memory: loops over a list fetch the text of the
// row a little ahead of the one they work on, so that its cache miss overlaps their work.
inline void prefetchAhead(const RowVector& rows, std::size_t i) {
  constexpr std::size_t kDistance = 32;
  if (i + kDistance < rows.size()) __builtin_prefetch(rows[i + kDistance].row);
}

class RowSet {
 public:
  void insert(Row row) { insert(RowEntry(row)); }
  void insert(RowEntry entry) {
    if (ordered_ && !rows_.empty() && !entryLess(rows_.back(), entry)) ordered_ = false;
    rows_.push_back(entry);
  }

  // Inserts every line of [begin, end) as a row; each line ends with '\n', the last one too.
  void insertLines(const char* begin, const char* end) {
    if (begin == end) return;
    blocks_.emplace_back(begin, end);
    ordered_ = false;
  }

  // Calls visit(text) with the text of every row (its data() is the Row) at least once, in no
  // particular order.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      prefetchAhead(rows_, i);
      visit(rowText(rows_[i].row));
    }
    forEachBlockLine(visit);
  }

  // Replaces the content with rows in any order, repeats allowed.
  void assignUnordered(RowVector rows) {
    rows_ = std::move(rows);
    blocks_.clear();
    ordered_ = rows_.size() < 2;
  }

  // Replaces the content with rows that are strictly ascending in row order.
  void assignOrdered(RowVector rows) {
    rows_ = std::move(rows);
    blocks_.clear();
    ordered_ = true;
  }

  // Every row once, in row order.
  const RowVector& ordered() {
    if (!ordered_) normalize();
    return rows_;
  }

  bool isOrdered() const { return ordered_; }

  bool empty() const { return rows_.empty() && blocks_.empty(); }

  // At least the number of distinct rows (repeats not yet removed count). Reserving this much
  // for a result built from the rows costs nothing untouched and saves regrowing a big list.
  std::size_t sizeBound() const {
    std::size_t bound = rows_.size();
    for (const auto& [begin, end] : blocks_)
      bound += static_cast<std::size_t>(std::count(begin, end, '\n'));
    return bound;
  }
  // The number of distinct rows.
  std::size_t size() { return ordered().size(); }

 private:
  template <typename Visit>
  void forEachBlockLine(Visit&& visit) const {
    for (const auto& [begin, end] : blocks_) {
      for (const char* line = begin; line != end;) {
        const char* feed = static_cast<const char*>(std::memchr(line, '\n', end - line));
        visit(std::string_view(line, static_cast<std::size_t>(feed - line)));
        line = feed + 1;
      }
    }
  }
  void normalize();
  void listBlocks();

  RowVector rows_;
  std::vector<std::pair<const char*, const char*>> blocks_;
  bool ordered_ = true;
};
