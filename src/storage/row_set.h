// The rows of one table: a set of row texts, read in row order (see row.h).
//
// - Rows come in any order, repeats allowed (insert, insertLines, assignUnordered), or already in
//   row order, each once (assignOrdered, assignOrderedLines). The set sorts them and removes
//   repeats in bulk when it is first read in order.
// - Const members change nothing. The others may change the form the set holds its rows in (see
//   docs/storage.md), never which rows it holds.
// - A set owns its form (list, bitmap) and the texts it made itself; lines it was given belong
//   to whoever gave them (the catalog: the input file, the arena). Sets made from its rows point
//   into its list or texts and count as its viewers (viewers.h): while one lives, the set gives
//   no list back and moves no text. A set is moved, never copied, and outlives its viewers.
// - One thread at a time; a call may use a second thread of its own inside.
// The storage layer reaches the forms through RowSetForms (row_forms.h); nothing else does.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "memory/large_allocator.h"
#include "row/row.h"
#include "row/row_list.h"
#include "storage/in_place_forms.h"
#include "storage/list_forms.h"
#include "storage/listed_rows.h"
#include "storage/set_cursor.h"
#include "storage/viewers.h"

namespace relalg {

class RowSet {
 public:
  RowSet() = default;
  RowSet(RowSet&&) noexcept = default;
  RowSet& operator=(RowSet&&) noexcept = default;
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;

  // Building: rows in any order, repeats allowed. Lines end with '\n', the last one too.
  void insert(Row row);
  void insertLines(const char* begin, const char* end);
  void assignUnordered(RowVector rows);
  // Building: rows strictly ascending in row order; lines kept elsewhere, as long as the set.
  void assignOrdered(RowVector rows);
  void assignOrderedLines(std::vector<LineBlock> lines, std::size_t count);

  bool empty() const;
  // At least the number of distinct rows (repeats not yet removed count).
  std::size_t sizeBound() const;
  // Puts the set in row order (makeOrdered) and returns the number of distinct rows.
  std::size_t countRows();

  bool isOrdered() const { return !std::holds_alternative<UnsortedRows>(form_); }
  // Sorts the set if it is not ordered; a set that reads its rows in place keeps its form.
  void makeOrdered();
  // The rows in row order, for an ordered set; valid while the set does not change.
  SetCursor cursor() const { return SetCursor(listed()); }
  // Makes the set a list of its rows, each once in row order, and returns the list: a set that
  // reads its rows in place (lines, a view, a merge) becomes a list of its own.
  const RowVector& listRows() { return listRows(RowTexts::kLeaveInPlace); }

  // visit(text) for every row: each once in row order when the set is ordered, else at least
  // once in no particular order. The visitor keeps no row past the call (a set that does is
  // made a viewer of this one, in the storage layer).
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    whole().forEachRow(visit);
  }
  // The same with the row's first values cut: visit(text, values, found), found <= count (see
  // row_values.h).
  template <typename Visit>
  void forEachRowWithValues(std::size_t count, Visit&& visit) const {
    whole().forEachRowWithValues(count, visit);
  }

  // About how many bytes the texts of the distinct rows of an ordered set take, a '\n' after
  // each, judged from a few hundred of the rows it lists.
  std::size_t estimatedTextBytes() const;

  // The size of the lines the set holds as read from a file, listed or not.
  std::size_t lineBytes() const;
  // Frees a list made from lines alone when nothing views it; the set keeps the same rows.
  void releaseList();

 private:
  friend class RowSetForms;

  // Calls visit(text) for every row once, in row order, without making a list of a view or a
  // merge.
  template <typename Visit>
  void forEachOrderedRow(Visit&& visit) {
    makeOrdered();
    whole().forEachRow(visit);
  }

  // For an ordered set: calls visit(i, entry) for every row in row order, i being the entry's
  // index in what listed() gives.
  template <typename Visit>
  void forEachListed(Visit&& visit) const {
    whole().forEachListed(visit);
  }

  // Replaces the content with the entries of source.listed() that `bits` keeps (`count` of
  // them): a viewer of the source (and of what the source views).
  void assignView(RowSet& source, RowBits bits, std::size_t count);
  // Replaces the content with the `count` rows of `lines`, blocks of lines in `text` that hold
  // them in row order, each once. The set reads its rows straight from the lines, and a view of
  // it keeps lines by bits the same way.
  void assignOwnLines(LargeBuffer text, std::vector<LineBlock> lines, std::size_t count);
  // Replaces the content with the rows of two ordered sets, as a merge of their lists, or of
  // their lines when each holds its rows as one block of lines (see merged_lists.h): a viewer
  // of both.
  void assignMerge(RowSet& first, RowSet& second);
  // Makes the set a viewer of `source` and of what it views: for a set whose entries point into
  // the source's texts.
  void pointInto(RowSet& source);
  // True when the list was made from lines alone and nothing views the set: releaseList can
  // then give it back and the set lists the lines again when it must.
  bool canReleaseList() const;

  // For an ordered set: what it lists (see ListedRows).
  ListedRows listed() const;

  // listRows, with `texts` telling whether a set made from lines gathers their texts in row
  // order on the way (see RowTexts).
  const RowVector& listRows(RowTexts texts) {
    if (!std::holds_alternative<SortedList>(form_)) normalize(texts);
    return std::get<SortedList>(form_).list;
  }

  // For an ordered set whose texts were gathered: the blocks of lines that hold its rows, each
  // row once, in row order (block after block); empty for any other set. They stay valid, and
  // keep the rows' order, when the list is released.
  std::vector<LineBlock> gatheredLines() const {
    const auto* sorted = std::get_if<SortedList>(&form_);
    return ownText_ != nullptr && sorted != nullptr ? sorted->madeFrom : std::vector<LineBlock>();
  }

  // The lines of an ordered set whose texts were gathered (see gatheredLines), for reading its
  // rows without a list: `halves` when they are two blocks, the first `rows` / 2 rows and the
  // rest (as a gather on two threads leaves them, and as releaseListKeepingLines cuts one
  // block); `byFirstByte` when they are one block per first byte (see first_byte_sort.h).
  struct GatheredRows {
    std::vector<LineBlock> lines;
    std::size_t rows = 0;
    bool halves = false;
    bool byFirstByte = false;
    // When byFirstByte, the blocks lie one after the other, and this is the row `rows` / 2 rows
    // after the first.
    Row middle = nullptr;
  };
  // Gives the list back when canReleaseList() and the texts were gathered, and returns their
  // lines; returns no lines, and keeps the list, for any other set.
  GatheredRows releaseListKeepingLines();
  // For a large set of lines that nothing views: sorts the rows by first byte into a buffer
  // of the set's own (see first_byte_sort.h) without making a list, and returns their lines; the
  // set then holds its rows as those lines in row order (as after assignOwnLines) and makes a
  // list of them, without a sort, only when something needs one. Returns no lines, and changes
  // nothing, for any other set or when the rows cannot be sorted that way.
  GatheredRows sortLinesByFirstByte();
  // Gathers the texts of a set in row order without keeping a list: sortLinesByFirstByte where
  // it can, else the set is listed with its texts gathered and then does what
  // releaseListKeepingLines does.
  GatheredRows gatherLinesInOrder();
  // For a large set of lines that nothing views: sorts the rows by first byte a few regions
  // at a time and calls visit(region, lines) for each (see visitLinesByFirstByte), leaving the
  // set as it is. Returns false, calling nothing, for any other set or when the rows cannot be
  // sorted that way.
  bool visitLinesByFirstByte(const std::function<void(std::size_t, LineBlock)>& visit) const;

  // True for the forms that read their rows where they lie (in_place_forms.h), and then the
  // number of rows they hold.
  bool readsInPlace() const {
    return !std::holds_alternative<SortedList>(form_) &&
           !std::holds_alternative<UnsortedRows>(form_);
  }
  std::size_t inPlaceCount() const;
  // The number of distinct rows of an ordered set; at least that many for any other.
  std::size_t orderedCount() const;
  RowSlice whole() const;
  // The only writes of form_. `become` holds the same rows in another form, and keeps the holds
  // on the sets they point into; `replaceRows` holds other rows, and lets those holds go.
  template <typename Form>
  void become(Form form) {
    form_ = std::move(form);
  }
  template <typename Form>
  void replaceRows(Form form) {
    viewed_.clear();
    form_ = std::move(form);
  }
  // Lists an unsorted set, or one that reads its rows in place, in row order.
  void normalize(RowTexts texts = RowTexts::kLeaveInPlace);
  // Copies the texts of a list made from lines alone into a buffer of the set's own, in row
  // order, and gives the lines' pages back.
  void gatherTexts(SortedList& sorted);
  // True for a large set held as lines alone, in a text not its own, that nothing views (see
  // first_byte_sort.h).
  bool sortsByFirstByte() const;

  // How the set holds its rows now: an empty set is a sorted list.
  std::variant<SortedList, UnsortedRows, OrderedLines, BitView, MergeView> form_;
  // The row texts the set copied in row order (gathered, or sorted by first byte); its rows and
  // those of its viewers point here.
  LargeBuffer ownText_;
  // The sets that point into this one.
  Viewers viewers_;
  // This set's holds on the sets it points into.
  std::vector<ViewerToken> viewed_;
};

}  // namespace relalg
