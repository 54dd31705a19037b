#include "storage/row_set.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "base/side_by_side.h"
#include "base/tuning.h"
#include "platform/line_end.h"
#include "sort/first_byte_sort.h"
#include "sort/row_sort.h"

namespace relalg {

void RowSet::insert(Row row) {
  if (readsInPlace()) normalize();
  RowEntry entry(row);
  if (auto* sorted = std::get_if<SortedList>(&form_)) {
    // The list now holds a row the lines it was made from lack: it can no longer be made again
    // from them.
    sorted->madeFrom.clear();
    if (sorted->list.empty() || entryLess(sorted->list.back(), entry)) {
      sorted->list.push_back(entry);
      return;
    }
    become(UnsortedRows{std::move(sorted->list), {}});
  }
  std::get<UnsortedRows>(form_).list.push_back(entry);
}

void RowSet::insertLines(const char* begin, const char* end) {
  if (begin == end) return;
  if (readsInPlace()) normalize();
  if (auto* sorted = std::get_if<SortedList>(&form_))
    become(UnsortedRows{std::move(sorted->list), {}});
  std::get<UnsortedRows>(form_).lines.emplace_back(begin, end);
}

void RowSet::assignUnordered(RowVector rows) {
  if (rows.size() < 2) {
    replaceRows(SortedList{std::move(rows), {}});
  } else {
    replaceRows(UnsortedRows{std::move(rows), {}});
  }
}

void RowSet::assignOrdered(RowVector rows) {
  replaceRows(SortedList{std::move(rows), {}});
}

void RowSet::assignOrderedLines(std::vector<LineBlock> lines, std::size_t count) {
  assignOwnLines(LargeBuffer(), std::move(lines), count);
}

bool RowSet::empty() const {
  if (readsInPlace()) return inPlaceCount() == 0;
  if (const auto* unsorted = std::get_if<UnsortedRows>(&form_))
    return unsorted->list.empty() && unsorted->lines.empty();
  return std::get<SortedList>(form_).list.empty();
}

std::size_t RowSet::sizeBound() const {
  return readsInPlace() ? inPlaceCount() : whole().sizeBound();
}

std::size_t RowSet::countRows() {
  makeOrdered();
  return orderedCount();
}

std::size_t RowSet::orderedCount() const {
  if (readsInPlace()) return inPlaceCount();
  // Rows not in order yet may repeat: their count is only a bound.
  return isOrdered() ? std::get<SortedList>(form_).list.size() : sizeBound();
}

std::size_t RowSet::inPlaceCount() const {
  if (const auto* lines = std::get_if<OrderedLines>(&form_)) return lines->count;
  if (const auto* view = std::get_if<BitView>(&form_)) return view->count;
  return std::get<MergeView>(form_).merge->size();
}

void RowSet::makeOrdered() {
  if (!isOrdered()) normalize();
}

ListedRows RowSet::listed() const {
  // Blocks of lines with no lines in them read as an empty list.
  auto linesOrNone = [](const std::vector<LineBlock>& lines) {
    return lines.empty() ? nullptr : &lines;
  };
  if (const auto* lines = std::get_if<OrderedLines>(&form_))
    return {nullptr, lines->count, nullptr, nullptr, linesOrNone(lines->lines)};
  if (const auto* merge = std::get_if<MergeView>(&form_))
    return {nullptr, merge->merge->size(), nullptr, merge->merge.get()};
  if (const auto* view = std::get_if<BitView>(&form_)) {
    ListedRows rows{nullptr, view->size, view->bits.empty() ? nullptr : view->bits.data()};
    if (const auto* list = std::get_if<const RowEntry*>(&view->source)) {
      rows.list = *list;
    } else if (const auto* lines = std::get_if<std::vector<LineBlock>>(&view->source)) {
      rows.lines = linesOrNone(*lines);
    } else {
      rows.merge = std::get<std::shared_ptr<const MergedLists>>(view->source).get();
    }
    return rows;
  }
  const RowVector& list = std::holds_alternative<SortedList>(form_)
                              ? std::get<SortedList>(form_).list
                              : std::get<UnsortedRows>(form_).list;
  return {list.data(), list.size(), nullptr};
}

RowSlice RowSet::whole() const {
  const auto* unsorted = std::get_if<UnsortedRows>(&form_);
  return RowSlice(listed(), unsorted != nullptr ? unsorted->lines : std::vector<LineBlock>());
}

void RowSet::pointInto(RowSet& source) {
  viewed_.push_back(source.viewers_.token(source.viewed_));
}

bool RowSet::canReleaseList() const {
  const auto* sorted = std::get_if<SortedList>(&form_);
  return sorted != nullptr && !sorted->madeFrom.empty() && !viewers_.any();
}

void RowSet::normalize(RowTexts texts) {
  if (readsInPlace()) {
    // The list points into the texts the form read: the set keeps its holds on their owners.
    RowVector rows;
    rows.reserve(inPlaceCount());
    whole().forEachListed([&rows](std::size_t, const RowEntry& entry) { rows.push_back(entry); });
    become(SortedList{std::move(rows), {}});
    return;
  }
  // A large input table that may be sorted by first byte is listed from its sorted lines, like
  // gathered texts: the list can then be given back and made again from them.
  std::vector<LineBlock> lines;
  bool sorted = false;
  if (texts == RowTexts::kSortByFirstByte && sortLinesByFirstByte().byFirstByte) {
    lines = std::move(std::get<OrderedLines>(form_).lines);
    sorted = true;
  }
  RowVector list;
  if (auto* unsorted = std::get_if<UnsortedRows>(&form_)) {
    list = std::move(unsorted->list);
    lines = std::move(unsorted->lines);
  }
  // A list made of the lines alone can be given back and made again.
  std::vector<LineBlock> madeFrom;
  if (list.empty()) madeFrom = lines;
  list.reserve(RowSlice(ListedRows{list.data(), list.size(), nullptr}, lines).sizeBound());
  for (const auto& [begin, end] : lines)
    forEachLine(begin, end, [&list](const char* line, std::size_t) { list.emplace_back(line); });
  // Rows that arrive in order (a sorted input file) need no sort.
  if (!sorted) {
    sorted = true;
    for (std::size_t i = 1; i < list.size() && sorted; ++i)
      sorted = entryLess(list[i - 1], list[i]);
  }
  if (!sorted) sortUniqueRows(list);
  bool gather = texts != RowTexts::kLeaveInPlace && !madeFrom.empty() && ownText_ == nullptr &&
                !viewers_.any();
  become(SortedList{std::move(list), std::move(madeFrom)});
  // Own texts are already in row order: they were gathered, or sorted by first byte.
  if (gather) gatherTexts(std::get<SortedList>(form_));
}

namespace {

constexpr std::size_t kCopyBlock = 32;

#if defined(RELALG_SSE2)
// The kCopyBlock bytes at `at`, as two halves.
struct CopyBlock {
  explicit CopyBlock(const char* at)
      : low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
        high(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16))) {}
  // Bit i is set when byte i is a '\n'.
  std::uint32_t feedBits() const {
    const __m128i feeds = _mm_set1_epi8('\n');
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, feeds))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, feeds))) << 16;
  }
  void store(char* to) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
  }
  __m128i low, high;
};
#endif

// Copies the row text at `row` and its '\n' to `out` and returns the bytes copied. A short row
// is copied as one block of kCopyBlock bytes, its end found within it, instead of by two library
// calls. `out` has room for a whole block; `readable` tells that a whole block can be read at
// `row`.
std::size_t copyRow(Row row, char* out, bool readable) {
#if defined(RELALG_SSE2)
  if (readable) {
    CopyBlock block(row);
    if (std::uint32_t feeds = block.feedBits(); feeds != 0) {
      block.store(out);
      return static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
    }
  }
#else
  (void)readable;
#endif
  std::size_t length = rowLength(row) + 1;
  std::memcpy(out, row, length);
  return length;
}

// Copies the row text at `row` and its '\n' so that the copy ends just before `end`, and returns
// where it starts. A short row is copied as the block of kCopyBlock bytes that ends with its
// '\n', written below `end` (over bytes that the rows copied after it write again). `lines` is
// the single block of lines all texts lie in, or null; below `end` is room for a whole block.
char* copyRowBefore(Row row, char* end, const LineBlock* lines) {
#if defined(RELALG_SSE2)
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(kCopyBlock);
  if (lines != nullptr && lines->second - row >= kBlock) {
    if (std::uint32_t feeds = CopyBlock(row).feedBits(); feeds != 0) {
      auto length = static_cast<std::ptrdiff_t>(std::countr_zero(feeds)) + 1;
      if (row + length - lines->first >= kBlock) {
        CopyBlock(row + length - kBlock).store(end - kBlock);
        return end - length;
      }
    }
  }
#else
  (void)lines;
#endif
  std::size_t length = rowLength(row) + 1;
  end -= length;
  std::memcpy(end, row, length);
  return end;
}

// Copies the texts of the entries [begin, end) one after the other from `out` on, points the
// entries at the copies and returns the end of what it wrote. `lines` is the single block of
// lines all texts lie in, or null.
char* copyTexts(RowEntry* begin, RowEntry* end, char* out, const LineBlock* lines) {
  for (RowEntry* entry = begin; entry != end; ++entry) {
    if (end - entry > static_cast<std::ptrdiff_t>(kRowPrefetchDistance))
      prefetchRowText(entry[kRowPrefetchDistance].row);
    Row row = entry->row;
    entry->row = out;
    bool readable =
        lines != nullptr && lines->second - row >= static_cast<std::ptrdiff_t>(kCopyBlock);
    out += copyRow(row, out, readable);
  }
  return out;
}

// The same from the last entry back to the first, the copies ending at `out` and each one placed
// before the one after it; returns the start of what it wrote.
char* copyTextsBackwards(RowEntry* begin, RowEntry* end, char* out, const LineBlock* lines) {
  for (RowEntry* entry = end; entry != begin;) {
    --entry;
    if (entry - begin > static_cast<std::ptrdiff_t>(kRowPrefetchDistance))
      prefetchRowText(entry[-static_cast<std::ptrdiff_t>(kRowPrefetchDistance)].row);
    out = copyRowBefore(entry->row, out, lines);
    entry->row = out;
  }
  return out;
}

}  // namespace

void RowSet::gatherTexts(SortedList& sorted) {
  RowVector& list = sorted.list;
  std::size_t bytes = lineBytes();
  if (bytes == 0) return;
  // Room for every text and a whole block beyond each end of them. Copying waits on memory
  // nearly all the time: a large list is copied on two threads, the first half of the rows
  // forward from the start of the room and the second half backward from its end, so that the
  // two meet without either knowing where the other ends.
  bool twoThreads = twoThreadsFor(list.size(), tuning().parallelSortRows);
  std::size_t room = bytes + 2 * kCopyBlock;
  LargeBuffer text;
  try {
    text.reset(static_cast<char*>(allocateLarge(room)));
  } catch (const std::bad_alloc&) {
    return;  // only a speed-up: without the room the rows stay where they are
  }
  // Rows held as one block of lines can be read a whole block at a time within it.
  const LineBlock* lines = sorted.madeFrom.size() == 1 ? &sorted.madeFrom[0] : nullptr;
  RowEntry* rows = list.data();
  std::size_t half = list.size() / 2;
  char* firstEnd = text.get();
  char* secondStart = nullptr;
  char* roomEnd = text.get() + room;
  if (twoThreads) {
    // The texts of distinct rows take at most `bytes`, so the forward copies, with the block
    // written past the last one, end before the block written below the lowest backward copy.
    runSideBySide(
        [&] { firstEnd = copyTexts(rows, rows + half, text.get(), lines); },
        [&] { secondStart = copyTextsBackwards(rows + half, rows + list.size(), roomEnd, lines); });
  } else {
    firstEnd = copyTexts(rows, rows + list.size(), text.get(), lines);
  }
  // Nothing points into the lines any more: their memory goes back to the system.
  for (const auto& [begin, end] : sorted.madeFrom) discardPages(begin, end);
  // The copy holds every row once, in row order: listed again after a release, it needs no sort.
  sorted.madeFrom.assign(1, LineBlock(text.get(), firstEnd));
  if (secondStart != nullptr) sorted.madeFrom.emplace_back(secondStart, roomEnd);
  ownText_ = std::move(text);
}

std::size_t RowSet::estimatedTextBytes() const {
  constexpr std::size_t kSample = 256;
  std::size_t count = orderedCount();
  ListedRows rows = listed();
  if (count == 0 || rows.size == 0) return 0;
  // Every kept row is one of the list's: for a view, the list's rows stand in for the kept ones,
  // and for a merge, those of its two lists.
  std::size_t sampled = 0, bytes = 0;
  auto sample = [&](const RowEntry* list, std::size_t size, std::size_t samples) {
    std::size_t step = std::max<std::size_t>(1, size / samples);
    for (std::size_t i = 0; i < size; i += step, ++sampled) bytes += rowLength(list[i].row) + 1;
  };
  if (rows.lines != nullptr) {
    // Lines are not reached by index: their rows' average length stands in.
    std::size_t linesBytes = 0;
    for (const auto& [begin, end] : *rows.lines)
      linesBytes += static_cast<std::size_t>(end - begin);
    return static_cast<std::size_t>(static_cast<double>(linesBytes) /
                                    static_cast<double>(rows.size) * static_cast<double>(count));
  } else if (rows.merge != nullptr && rows.merge->fromLines()) {
    // Every row of the merge is a line of one side or both: their average length stands in.
    std::size_t sides = rows.merge->firstSize() + rows.merge->secondSize();
    return static_cast<std::size_t>(static_cast<double>(rows.merge->lineBytes()) /
                                    static_cast<double>(sides) * static_cast<double>(count));
  } else if (rows.merge != nullptr) {
    sample(rows.merge->first(), rows.merge->firstSize(), kSample / 2);
    sample(rows.merge->second(), rows.merge->secondSize(), kSample / 2);
  } else {
    sample(rows.list, rows.size, kSample);
  }
  if (sampled == 0) return 0;
  return static_cast<std::size_t>(static_cast<double>(bytes) / static_cast<double>(sampled) *
                                  static_cast<double>(count));
}

void RowSet::assignView(RowSet& source, RowBits bits, std::size_t count) {
  // The bits stand for what the source lists: a view of a view keeps rows of what that one keeps
  // rows of.
  BitView view{nullptr, source.listed().size, std::move(bits), count};
  if (const auto* lines = std::get_if<OrderedLines>(&source.form_)) {
    view.source = lines->lines;
  } else if (const auto* merge = std::get_if<MergeView>(&source.form_)) {
    view.source = merge->merge;
  } else if (const auto* other = std::get_if<BitView>(&source.form_)) {
    view.source = other->source;
  } else {
    view.source = source.listed().list;
  }
  replaceRows(std::move(view));
  pointInto(source);
}

void RowSet::assignOwnLines(LargeBuffer text, std::vector<LineBlock> lines, std::size_t count) {
  replaceRows(OrderedLines{std::move(lines), count});
  ownText_ = std::move(text);
}

void RowSet::assignMerge(RowSet& first, RowSet& second) {
  // Sets that hold their rows as one block of lines in row order (sorted by first byte) are
  // merged from their lines, without lists.
  auto oneBlock = [](const RowSet& set) {
    ListedRows rows = set.listed();
    return set.isOrdered() && rows.lines != nullptr && rows.lines->size() == 1 &&
           rows.bits == nullptr;
  };
  std::shared_ptr<const MergedLists> merge;
  if (&first != &second && oneBlock(first) && oneBlock(second)) {
    merge =
        std::make_shared<const MergedLists>(first.listed().lines->front(), first.listed().size,
                                            second.listed().lines->front(), second.listed().size);
  } else {
    merge = std::make_shared<const MergedLists>(first.listRows(), second.listRows());
  }
  replaceRows(MergeView{std::move(merge)});
  pointInto(first);
  pointInto(second);
}

std::size_t RowSet::lineBytes() const {
  const std::vector<LineBlock>* lines = nullptr;
  if (const auto* unsorted = std::get_if<UnsortedRows>(&form_)) lines = &unsorted->lines;
  if (const auto* sorted = std::get_if<SortedList>(&form_)) lines = &sorted->madeFrom;
  std::size_t bytes = 0;
  if (lines != nullptr)
    for (const auto& [begin, end] : *lines) bytes += static_cast<std::size_t>(end - begin);
  return bytes;
}

RowSet::GatheredRows RowSet::releaseListKeepingLines() {
  GatheredRows gathered;
  if (!canReleaseList()) return gathered;
  gathered.lines = gatheredLines();
  const RowVector& list = std::get<SortedList>(form_).list;
  if (gathered.lines.empty() || list.empty()) return GatheredRows();
  gathered.rows = list.size();
  Row middle = list[list.size() / 2].row;
  if (gathered.lines.size() == 1) {
    // One block of lines (texts gathered on one thread, or sorted by first byte) is cut in two
    // at the middle row, as a gather on two threads leaves them.
    LineBlock whole = gathered.lines[0];
    gathered.lines = {LineBlock(whole.first, middle), LineBlock(middle, whole.second)};
  }
  gathered.halves = gathered.lines.size() == 2 && gathered.lines[1].first == middle;
  releaseList();
  return gathered;
}

bool RowSet::sortsByFirstByte() const {
  const auto* unsorted = std::get_if<UnsortedRows>(&form_);
  return unsorted != nullptr && unsorted->list.empty() && ownText_ == nullptr && !viewers_.any() &&
         lineBytes() >= tuning().firstByteSortBytes;
}

bool RowSet::visitLinesByFirstByte(const std::function<void(std::size_t, LineBlock)>& visit) const {
  return sortsByFirstByte() &&
         relalg::visitLinesByFirstByte(std::get<UnsortedRows>(form_).lines, visit);
}

RowSet::GatheredRows RowSet::sortLinesByFirstByte() {
  GatheredRows gathered;
  FirstByteLines sorted;
  if (!sortsByFirstByte()) return gathered;
  const std::vector<LineBlock>& input = std::get<UnsortedRows>(form_).lines;
  if (!relalg::sortLinesByFirstByte(input, sorted)) return gathered;
  for (const auto& [begin, end] : input) discardPages(begin, end);
  // The regions lie one after the other: one block of lines.
  std::vector<LineBlock> lines{LineBlock(sorted.blocks.front().first, sorted.blocks.back().second)};
  assignOwnLines(std::move(sorted.text), std::move(lines), sorted.rows);
  gathered.rows = sorted.rows;
  gathered.byFirstByte = true;
  std::size_t before = 0;  // rows in the blocks before `region`
  for (std::size_t region = 0; region < kFirstByteRegions; ++region) {
    if (before + sorted.regionRows[region] > sorted.rows / 2) {
      Row row = sorted.blocks[region].first;
      for (; before < sorted.rows / 2; ++before) row += rowLength(row) + 1;
      gathered.middle = row;
      break;
    }
    before += sorted.regionRows[region];
  }
  gathered.lines = std::move(sorted.blocks);
  return gathered;
}

RowSet::GatheredRows RowSet::gatherLinesInOrder() {
  GatheredRows gathered = sortLinesByFirstByte();
  if (!gathered.byFirstByte) {
    listRows(RowTexts::kGatherInOrder);
    gathered = releaseListKeepingLines();
  }
  return gathered;
}

void RowSet::releaseList() {
  if (!canReleaseList()) return;
  become(UnsortedRows{RowVector(), std::move(std::get<SortedList>(form_).madeFrom)});
}

std::size_t RowSlice::sizeBound() const {
  std::size_t bound = size_;
  for (const auto& [begin, end] : blocks_) bound += countLineFeeds(begin, end);
  return bound;
}

}  // namespace relalg
