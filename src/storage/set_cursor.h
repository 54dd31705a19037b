// The one cursor every form of an ordered row set provides (RowSet::cursor): its rows in row
// order, each once, whether the set holds them as a list, as lines in row order, as a view that
// keeps some of them by bits, or as a merge of two sets.
//
// A RowCursor (row_cursor.h), with seek(row) besides (by stepping, not by search). The cursor
// reads the set where it holds its rows and owns nothing: the set must stay as it is while the
// cursor is used. The set operations' walks use the cursors of row_cursor.h directly, each made
// for one form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "row/row.h"
#include "storage/listed_rows.h"
#include "storage/row_cursor.h"

namespace relalg {

class SetCursor {
 public:
  explicit SetCursor(const ListedRows& rows) : rows_(rows) {
    if (rows_.merge != nullptr) {
      size_ = rows_.merge->size();
      if (rows_.merge->fromLines()) {
        firstLines_.emplace(std::vector<LineBlock>{rows_.merge->lineBlock(0)});
        secondLines_.emplace(std::vector<LineBlock>{rows_.merge->lineBlock(1)});
      }
    } else if (rows_.lines != nullptr) {
      lines_.emplace(*rows_.lines);
      size_ = rows_.size;
    } else {
      size_ = rows_.size;
    }
    position_ = 0;
    settle();
  }

  bool more() const { return position_ < size_; }
  const RowEntry& entry() const { return entry_; }
  void next() {
    step();
    settle();
  }
  // Moves to the first row not before `row` and returns how many rows it passed.
  std::size_t seek(const RowEntry& row) {
    std::size_t passed = 0;
    for (; more() && entryLess(entry_, row); next()) ++passed;
    return passed;
  }
  // True when the set keeps its rows by bits: a view, or a merge.
  bool keepsByBits() const { return rows_.bits != nullptr || rows_.merge != nullptr; }
  void fetchAhead() {
    if (rows_.merge == nullptr && rows_.lines == nullptr &&
        position_ + kRowPrefetchDistance < size_)
      prefetchRowText(rows_.list[position_ + kRowPrefetchDistance].row);
  }

 private:
  bool kept(std::size_t position) const {
    return rows_.bits == nullptr || bitIsSet(rows_.bits, position);
  }

  // The entry at the current position of the whole sequence.
  RowEntry load() const {
    if (rows_.merge != nullptr) {
      bool second = rows_.merge->takesSecond(position_);
      if (firstLines_) return second ? secondLines_->entry() : firstLines_->entry();
      return second ? rows_.merge->second()[secondIndex_] : rows_.merge->first()[firstIndex_];
    }
    if (lines_) return lines_->entry();
    return rows_.list[position_];
  }

  // Moves one position on in the whole sequence, kept or not.
  void step() {
    if (rows_.merge != nullptr) {
      bool second = rows_.merge->takesSecond(position_);
      bool passes = !second && rows_.merge->passesSecond(position_);
      if (second || passes) {
        ++secondIndex_;
        if (secondLines_) secondLines_->next();
      }
      if (!second) {
        ++firstIndex_;
        if (firstLines_) firstLines_->next();
      }
    } else if (lines_) {
      lines_->next();
    }
    ++position_;
  }

  // Moves on to the first kept position from here and loads its entry.
  void settle() {
    while (more() && !kept(position_)) step();
    if (more()) entry_ = load();
  }

  ListedRows rows_;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::size_t firstIndex_ = 0;
  std::size_t secondIndex_ = 0;
  std::optional<LineCursor> lines_;
  std::optional<LineCursor> firstLines_;
  std::optional<LineCursor> secondLines_;
  RowEntry entry_{};
};

static_assert(RowCursor<SetCursor>);

}  // namespace relalg
