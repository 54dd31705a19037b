// The storage layer's access to how a row set holds its rows (see row_set.h and
// docs/storage.md): lists, gathered lines, views, merges, and the texts a set owns. Used by the
// set operations, the row filter and the output's reading of a set; nothing above the storage
// layer uses it.
//
// A RowSetForms refers to a set it does not own; it is made for one call and dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "storage/row_set.h"

namespace relalg {

class RowSetForms {
 public:
  using GatheredRows = RowSet::GatheredRows;

  explicit RowSetForms(RowSet& set) : set_(set) {}
  RowSet& set() const { return set_; }
  bool same(const RowSetForms& other) const { return &set_ == &other.set_; }

  bool isOrdered() const { return set_.isOrdered(); }
  void makeOrdered() { set_.makeOrdered(); }
  ListedRows listed() const { return set_.listed(); }
  template <typename Visit>
  void forEachListed(Visit&& visit) const {
    set_.forEachListed(visit);
  }
  template <typename Visit>
  void forEachOrderedRow(Visit&& visit) {
    set_.forEachOrderedRow(visit);
  }
  const RowVector& listRows(RowTexts texts = RowTexts::kLeaveInPlace) {
    return set_.listRows(texts);
  }
  bool canReleaseList() const { return set_.canReleaseList(); }

  void assignView(RowSet& source, RowBits bits, std::size_t count) {
    set_.assignView(source, std::move(bits), count);
  }
  void assignOwnLines(LargeBuffer text, std::vector<LineBlock> lines, std::size_t count) {
    set_.assignOwnLines(std::move(text), std::move(lines), count);
  }
  void assignMerge(RowSet& first, RowSet& second) { set_.assignMerge(first, second); }
  // For a set whose entries point into `source`'s texts: see RowSet's viewers.
  void pointInto(RowSet& source) { set_.pointInto(source); }
  void assignOrdered(RowVector rows) { set_.assignOrdered(std::move(rows)); }

  GatheredRows releaseListKeepingLines() { return set_.releaseListKeepingLines(); }
  GatheredRows sortLinesByFirstByte() { return set_.sortLinesByFirstByte(); }
  GatheredRows gatherLinesInOrder() { return set_.gatherLinesInOrder(); }
  bool visitLinesByFirstByte(const std::function<void(std::size_t, LineBlock)>& visit) const {
    return set_.visitLinesByFirstByte(visit);
  }

 private:
  RowSet& set_;
};

}  // namespace relalg
