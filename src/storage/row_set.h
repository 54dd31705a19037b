// The rows of one table: a set of row texts, listed in row order (see row.h).
//
// Inserting is cheap and may leave the set unsorted and holding duplicates; the set is sorted
// and its duplicates removed in bulk the first time it is listed. Operators that produce their
// rows in order already hand them over with assignOrdered and skip the sort.
//
// Rows read from a file can be given as whole blocks of lines (insertLines): a block stays as
// it is until the rows are listed, so that work which only needs to visit each row once
// (forEachRow) never builds a list of a large table. Such a set can also give its list back
// (releaseList) and make it again when it is next listed.
//
// Such a set, first listed for an operator whose result keeps its rows, can also gather the rows'
// texts in row order into a buffer of its own and give the pages of the lines back (when nothing
// has been handed its lines yet): every later pass over the list, or over a result made from it,
// then reads memory in order instead of all over the input, which on a large table is most of
// the cost of a pass. It costs one such pass and, for a moment, the memory of a second copy.
//
// A set can also be a view: the entries of another set's list that a bitmap keeps. Filters of
// an ordered set (select, minus) make their results that way, at one bit per row of the source
// instead of a list of their own; the view turns into a list only when something lists it. A
// set can likewise be the merge of two ordered sets' lists (a union whose result is only shown),
// at two bits per row, and be viewed the same way. Or it can hold its rows as blocks of lines of
// its own that lie in row order (a minus of an input table copies the rows it keeps that way):
// every pass then reads them straight from the lines, without a list, and a view keeps some of
// those lines by bits.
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
#include "storage/merged_lists.h"
#include "storage/row_cursor.h"

namespace relalg {

// The entries an ordered set lists, without making a list of a view or a merge: entries
// [0, size) of `list`, or of `merge` when it is not null, or the rows of the blocks of `lines`
// (lines in row order) when that is not null; only those whose bit is set when bits is not null.
struct ListedRows {
  const RowEntry* list;
  std::size_t size;
  const std::uint64_t* bits;
  const MergedLists* merge = nullptr;
  const std::vector<LineBlock>* lines = nullptr;
};

// The rows of a set as it holds them: a list, a merge or lines in row order (only the entries a
// bitmap keeps, when there is one) and blocks of lines.
class RowSlice {
 public:
  RowSlice(ListedRows rows, std::vector<LineBlock> blocks)
      : list_(rows.list),
        size_(rows.size),
        bits_(rows.bits),
        merge_(rows.merge),
        lines_(rows.lines),
        blocks_(std::move(blocks)) {}

  // Calls visit(i, entry) for the kept entries in list order, i being the entry's index in the
  // whole list or merge.
  template <typename Visit>
  void forEachListed(Visit&& visit) const {
    if (merge_ != nullptr) {
      merge_->forEach(bits_, visit);
      return;
    }
    if (lines_ != nullptr) {
      std::size_t i = 0;
      for (LineCursor side(*lines_); side.more(); side.next(), ++i)
        if (bits_ == nullptr || (bits_[i / 64] >> (i % 64) & 1) != 0) visit(i, side.entry());
      return;
    }
    if (bits_ == nullptr) {
      for (std::size_t i = 0; i < size_; ++i) {
        prefetchAhead(i);
        visit(i, list_[i]);
      }
      return;
    }
    // A second walk over the kept entries runs kRowPrefetchDistance of them ahead of the visits
    // and fetches their texts.
    KeptEntries ahead(bits_, size_);
    std::size_t i;
    for (std::size_t k = 0; k < kRowPrefetchDistance && ahead.next(i); ++k)
      prefetchRowText(list_[i].row);
    KeptEntries kept(bits_, size_);
    while (kept.next(i)) {
      std::size_t j;
      if (ahead.next(j)) prefetchRowText(list_[j].row);
      visit(i, list_[i]);
    }
  }

  // Calls visit(text) with the text of every row (its data() is the Row): the list's in order,
  // then the blocks' lines.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    forEachListed([&](std::size_t, const RowEntry& entry) { visit(rowText(entry.row)); });
    for (const auto& [begin, end] : blocks_) {
      forEachLine(begin, end, [&visit](const char* line, std::size_t size) {
        visit(std::string_view(line, size - 1));
      });
    }
  }

  // The same with the row's first values cut: visit(text, values, found), values[0..found),
  // found <= count (see row_values.h).
  template <typename Visit>
  void forEachRowWithValues(std::size_t count, Visit&& visit) const {
    std::vector<std::string_view> values(count);
    forEachRow([&](std::string_view text) {
      visit(text, static_cast<const std::string_view*>(values.data()),
            cutRowValues(text, count, values.data()));
    });
  }

  // At least the number of distinct rows of a set that is not a view; see RowSet::sizeBound.
  std::size_t sizeBound() const;

 private:
  // The indices of the entries a bitmap keeps, in order.
  class KeptEntries {
   public:
    KeptEntries(const std::uint64_t* bits, std::size_t size)
        : bits_(bits), words_((size + 63) / 64), size_(size) {}
    // The next kept index into `index`; false when there is none.
    bool next(std::size_t& index) {
      while (word_ == 0) {
        if (wordIndex_ == words_) return false;
        word_ = bits_[wordIndex_++];
        std::size_t base = (wordIndex_ - 1) * 64;
        if (size_ - base < 64) word_ &= (std::uint64_t{1} << (size_ - base)) - 1;
      }
      index = (wordIndex_ - 1) * 64 + static_cast<std::size_t>(std::countr_zero(word_));
      word_ &= word_ - 1;
      return true;
    }

   private:
    const std::uint64_t* bits_;
    std::size_t words_;
    std::size_t size_;
    std::size_t wordIndex_ = 0;
    std::uint64_t word_ = 0;
  };

  void prefetchAhead(std::size_t i) const {
    if (i + kRowPrefetchDistance < size_) prefetchRowText(list_[i + kRowPrefetchDistance].row);
  }

  const RowEntry* list_;
  std::size_t size_;
  const std::uint64_t* bits_;
  const MergedLists* merge_;
  const std::vector<LineBlock>* lines_;
  std::vector<LineBlock> blocks_;
};

// Whether listing a set made from lines gathers the row texts in row order (see RowSet), and
// whether a large input table may be sorted by first byte to that end (see
// RowSet::sortLinesByFirstByte): faster, but its sorted lines and its list are then both fresh
// memory, where a gather can take memory another list just gave back.
enum class RowTexts { kLeaveInPlace, kGatherInOrder, kSortByFirstByte };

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

  // Calls visit(text) with the text of every row (its data() is the Row) at least once, in no
  // particular order.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    if (!blocks_.empty()) linesHandedOut_ = true;
    whole().forEachRow(visit);
  }

  // Calls visit(text, values, found) for every row at least once, in no particular order, with
  // the row's first values cut into values[0..found), found <= count (see row_values.h).
  template <typename Visit>
  void forEachRowWithValues(std::size_t count, Visit&& visit) const {
    if (!blocks_.empty()) linesHandedOut_ = true;
    whole().forEachRowWithValues(count, visit);
  }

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

  bool isOrdered() const { return ordered_; }
  // Sorts the set if it is not ordered; a view or a merge stays one.
  void makeOrdered() {
    if (!ordered_) normalize();
  }

  bool empty() const { return rows_.empty() && blocks_.empty() && view_.count == 0; }

  // At least the number of distinct rows (repeats not yet removed count). Reserving this much
  // for a result built from the rows costs nothing untouched and saves regrowing a big list.
  std::size_t sizeBound() const { return isView() ? view_.count : whole().sizeBound(); }
  // The number of distinct rows.
  std::size_t size() { return isView() ? view_.count : ordered().size(); }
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

  // True when the list was made from lines alone and nothing views it: releaseList can then
  // give it back and the set lists the lines again when it must.
  bool canReleaseList() const { return !listedLines_.empty() && !pinned_; }
  // Frees the list when canReleaseList(); the set keeps the same rows.
  void releaseList();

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
  // The size of the lines the set holds as read from a file, listed or not.
  std::size_t lineBytes() const;
  // True when the set holds row texts copied into a buffer of its own (see gatheredLines).
  bool hasOwnText() const { return ownText_ != nullptr; }
  // Hands the set's own text buffer over and leaves the set empty: for a caller that reads the
  // set for the last time and keeps what it needs of the texts where they are.
  LargeBuffer takeOwnText();

 private:
  // Entries [0, size) of another set's list, of a merge, or of blocks of lines in row order (the
  // set's own, or another set's), that `bits` keeps (all of them when it is empty): `count` rows.
  struct View {
    const RowEntry* list = nullptr;
    std::shared_ptr<const MergedLists> merge;
    std::size_t size = 0;
    RowBits bits;
    std::size_t count = 0;
    std::vector<LineBlock> lines;
  };

  // The list now holds rows that the lines it was made from lack: it can no longer be made
  // again from them, so it is never given back.
  void keepList() { listedLines_.clear(); }

  bool isView() const {
    return view_.list != nullptr || view_.merge != nullptr || !view_.lines.empty();
  }
  RowSlice whole() const { return RowSlice(listed(), blocks_); }
  void clear();
  void normalize(RowTexts texts = RowTexts::kLeaveInPlace);
  void listBlocks();
  void gatherTexts();
  // True for a large set of lines that nothing was handed yet (see first_byte_sort.h).
  bool sortsByFirstByte() const;

  RowVector rows_;
  std::vector<LineBlock> blocks_;
  // The set's rows when they are entries of another set's list or of a merge.
  View view_;
  // The lines the list was made from, while it can be made again from them.
  std::vector<LineBlock> listedLines_;
  bool ordered_ = true;
  // A view refers to the list.
  bool pinned_ = false;
  // Rows of the lines may be held elsewhere (a visitor was given them, or the set was listed):
  // the lines stay where they are.
  mutable bool linesHandedOut_ = false;
  // The row texts copied in row order; rows of this set and of results made from it point here.
  LargeBuffer ownText_;
};

}  // namespace relalg
