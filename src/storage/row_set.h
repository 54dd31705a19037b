// The rows of one table: a set of row texts, read in row order (see row.h).
//
// - Rows come in any order, repeats allowed (insert, insertLines, assignUnordered), or already in
//   row order, each once (assignOrdered, assignOrderedLines). The set sorts them and removes
//   repeats in bulk when it is first read in order (makeOrdered, size, sortedList).
// - Const members change nothing. The others may change how the set holds its rows (a list,
//   lines, a view of another set, a merge: see docs/storage.md), never which rows it holds.
// - A set owns its list, its bitmaps and the text buffers it made itself; lines it was given
//   belong to whoever gave them (the catalog: the input file, the arena). Other sets may point
//   into a set's list or texts, so a set is moved, never copied, and lives as long as they do.
// - One thread at a time; a call may use a second thread of its own inside.
// The storage layer reaches the forms through RowSetForms (row_forms.h); nothing else does.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "row/line_scan.h"
#include "row/row.h"
#include "row/row_list.h"
#include "row/row_values.h"
#include "storage/listed_rows.h"
#include "storage/merged_lists.h"
#include "storage/row_view.h"
#include "storage/set_cursor.h"

namespace relalg {

class RowSet {
 public:
  RowSet() = default;
  // Views point into lists by address: a set is moved, never copied.
  RowSet(RowSet&&) noexcept = default;
  RowSet& operator=(RowSet&&) noexcept = default;
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;

  void insert(Row row) { insert(RowEntry(row)); }
  void insert(RowEntry entry) {
    if (isView()) ordered();
    if (ordered_ && !rows_.empty() && !entryLess(rows_.back(), entry)) ordered_ = false;
    rows_.push_back(entry);
    keepList();
  }

  // Inserts every line of [begin, end) as a row; each line ends with '\n', the last one too.
  void insertLines(const char* begin, const char* end) {
    if (begin == end) return;
    if (isView()) ordered();
    blocks_.emplace_back(begin, end);
    ordered_ = false;
    keepList();
  }

  // Replaces the content with rows in any order, repeats allowed.
  void assignUnordered(RowVector rows) {
    clear();
    rows_ = std::move(rows);
    ordered_ = rows_.size() < 2;
  }

  // Replaces the content with rows that are strictly ascending in row order.
  void assignOrdered(RowVector rows) {
    clear();
    rows_ = std::move(rows);
  }

  // Replaces the content with the `count` rows of `lines`, blocks of lines (kept elsewhere, as
  // long as the set) that hold them in row order, each once.
  void assignOrderedLines(std::vector<LineBlock> lines, std::size_t count) {
    assignOwnLines(LargeBuffer(), std::move(lines), count);
  }

  bool empty() const { return rows_.empty() && blocks_.empty() && view_.count == 0; }
  // At least the number of distinct rows (repeats not yet removed count). Reserving this much
  // for a result built from the rows costs nothing untouched and saves regrowing a big list.
  std::size_t sizeBound() const { return isView() ? view_.count : whole().sizeBound(); }

  bool isOrdered() const { return ordered_; }
  // Sorts the set if it is not ordered; a view or a merge stays one.
  void makeOrdered() {
    if (!ordered_) normalize();
  }
  // The number of distinct rows.
  std::size_t size() { return isView() ? view_.count : ordered().size(); }

  // The rows in row order, for an ordered set (see isOrdered and makeOrdered).
  SetCursor cursor() const { return SetCursor(listed()); }
  // Every row once, in row order, as a list: a view or a merge becomes a list of its own.
  const RowVector& sortedList() { return ordered(); }

  // Calls visit(text) with the text of every row at least once, in no particular order. The
  // visitor keeps no row: the texts may move once it returns.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    whole().forEachRow(visit);
  }

  // Calls visit(text, values, found) for every row at least once, in no particular order, with
  // the row's first values cut into values[0..found), found <= count (see row_values.h). The
  // visitor may keep rows (text.data() is the Row): the set's texts then stay where they are.
  template <typename Visit>
  void forEachRowWithValues(std::size_t count, Visit&& visit) {
    if (!blocks_.empty()) linesHandedOut_ = true;
    whole().forEachRowWithValues(count, visit);
  }

  // The size of the lines the set holds as read from a file, listed or not.
  std::size_t lineBytes() const;
  // True when the list was made from lines alone and nothing views it: releaseList can then
  // give it back and the set lists the lines again when it must.
  bool canReleaseList() const { return !listedLines_.empty() && !pinned_; }
  // Frees the list when canReleaseList(); the set keeps the same rows.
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
  // them). The source's list must then stay as it is: it is never released.
  void assignView(RowSet& source, RowBits bits, std::size_t count);
  // Replaces the content with the `count` rows of `lines`, blocks of lines in `text` that hold
  // them in row order, each once. The set reads its rows straight from the lines, and a view of
  // it keeps lines by bits the same way.
  void assignOwnLines(LargeBuffer text, std::vector<LineBlock> lines, std::size_t count);
  // Replaces the content with the rows of two ordered sets, as a merge of their lists, or of
  // their lines when each holds its rows as one block of lines (see merged_lists.h): a view of
  // both, whose lists are then never released.
  void assignMerge(RowSet& first, RowSet& second);

  // For an ordered set: what it lists (see ListedRows).
  ListedRows listed() const {
    if (isView())
      return {view_.list, view_.size, view_.bits.empty() ? nullptr : view_.bits.data(),
              view_.merge.get(), view_.lines.empty() ? nullptr : &view_.lines};
    return {rows_.data(), rows_.size(), nullptr};
  }

  // Every row once, in row order. A view or a merge becomes a list of its own.
  const RowVector& ordered(RowTexts texts = RowTexts::kLeaveInPlace) {
    if (!ordered_ || isView()) normalize(texts);
    return rows_;
  }

  // About how many bytes the texts of the distinct rows take, a '\n' after each, judged from a
  // few hundred rows spread over the list. Lists the set, or sorts it by first byte where it can
  // (see sortLinesByFirstByte).
  std::size_t estimatedTextBytes();

  // For an ordered set whose texts were gathered: the blocks of lines that hold its rows, each
  // row once, in row order (block after block); empty for any other set. They stay valid, and
  // keep the rows' order, when the list is released.
  std::vector<LineBlock> gatheredLines() const {
    return ownText_ != nullptr && ordered_ && !isView() ? listedLines_ : std::vector<LineBlock>();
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
    // The texts were copied by this very call (gatherLinesInOrder): nothing but the set points
    // into them yet.
    bool fresh = false;
  };
  // Gives the list back when canReleaseList() and the texts were gathered, and returns their
  // lines; returns no lines, and keeps the list, for any other set.
  GatheredRows releaseListKeepingLines();
  // For a large set of lines nothing was handed yet: sorts the rows by first byte into a buffer
  // of the set's own (see first_byte_sort.h) without making a list, and returns their lines; the
  // set then holds its rows as those lines in row order (as after assignOwnLines) and makes a
  // list of them, without a sort, only when something needs one. Returns no lines, and changes
  // nothing, for any other set or when the rows cannot be sorted that way.
  GatheredRows sortLinesByFirstByte();
  // Gathers the texts of a set in row order without keeping a list: sortLinesByFirstByte where
  // it can, else the set is listed with its texts gathered and then does what
  // releaseListKeepingLines does.
  GatheredRows gatherLinesInOrder();
  // For a large set of lines nothing was handed yet: sorts the rows by first byte a few regions
  // at a time and calls visit(region, lines) for each (see visitLinesByFirstByte), leaving the
  // set as it is. Returns false, calling nothing, for any other set or when the rows cannot be
  // sorted that way.
  bool visitLinesByFirstByte(const std::function<void(std::size_t, LineBlock)>& visit) const;
  // Hands over the text buffer that gatherLinesInOrder just made (`gathered.fresh`) and leaves the
  // set empty: for a caller that reads the set for the last time (nothing after it reads the
  // set, which the caller must know) and keeps what it needs of the texts where they are. Returns
  // no buffer, and changes nothing, when the texts are not fresh.
  LargeBuffer takeFreshText(const GatheredRows& gathered);
  // The list now holds rows that the lines it was made from lack: it can no longer be made
  // again from them, so it is never given back.
  void keepList() { listedLines_.clear(); }

  bool isView() const { return view_.active(); }
  RowSlice whole() const { return RowSlice(listed(), blocks_); }
  void clear();
  void normalize(RowTexts texts = RowTexts::kLeaveInPlace);
  void listBlocks();
  void gatherTexts();
  // True for a large set of lines that nothing was handed yet (see first_byte_sort.h).
  bool sortsByFirstByte() const;

  RowVector rows_;
  std::vector<LineBlock> blocks_;
  // The set's rows when it holds them as a view (row_view.h).
  RowView view_;
  // The lines the list was made from, while it can be made again from them.
  std::vector<LineBlock> listedLines_;
  bool ordered_ = true;
  // A view refers to the list.
  bool pinned_ = false;
  // Rows of the lines may be held elsewhere (a visitor was given them, or the set was listed):
  // the lines stay where they are.
  bool linesHandedOut_ = false;
  // The row texts copied in row order; rows of this set and of results made from it point here.
  LargeBuffer ownText_;
};

}  // namespace relalg
