#include "table/row_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The sort works on eight-byte windows of the row texts. At depth `offset`, every row of a
// range has a text of at least `offset` bytes, all rows share those bytes, and each entry's key
// holds the bytes [offset, offset + 8) of its text, zero-padded past the text's end (at depth 0
// that is the row key). Two entries with different keys are then ordered by their keys; a run of
// entries with one key needs a look further into the texts.
//
// A level first radix-sorts its range by key alone, without touching the texts. A sweep then
// walks the sorted keys: a row whose key no neighbour shares is unique and in place, so most rows
// are never read again. A short run of equal keys is finished by comparing texts, fetched ahead
// of time; a long run goes a level deeper, with the keys loaded from the next eight bytes, and
// gets its common key back afterwards. Repeated rows always share a run, so the sweep also
// removes them, and it packs the rows it keeps towards the front of the range.
namespace {

// Ranges up to this size are sorted by key with a comparison sort instead of a radix pass.
constexpr std::size_t kSmallRange = 48;
// Runs of equal keys up to this size are finished by comparing texts, longer ones go deeper.
constexpr std::size_t kComparisonRun = 32;
// Rows sharing this many bytes are left to a comparison sort, which bounds the recursion.
constexpr std::size_t kDeepestOffset = 1024;
// The largest range a radix pass distributes through scratch space rather than in place.
constexpr std::size_t kScratchEntries = 65536;
// How many entries ahead of its work a loop fetches row texts.
constexpr std::size_t kPrefetchDistance = 24;

struct Level {
  // Where the keys' window starts in the texts.
  std::size_t offset;
  // The start of the zero bytes that end the bytes [0, offset) all rows share (offset itself when
  // the last of them is not zero). Zero key bytes may be padding, so only a text that ends at or
  // after this point can be shorter than its key suggests.
  std::size_t zeroStart;
};

std::uint64_t keyAt(Row row, std::size_t offset) {
  return rowKey(row + offset);
}

void prefetchText(Row row, std::size_t offset) {
  __builtin_prefetch(row + offset);
  __builtin_prefetch(row + offset + 15);
}

// Room for one range of entries while a radix pass distributes it.
struct Scratch {
  RowEntry* entries;
  std::size_t size;
};

// Most-significant-digit radix sort on the eight key bytes. Only the keys are read; entries with
// equal keys stay in any order. A range that fits the scratch space is distributed into it and
// copied back: every entry moves independently of the others, where the in-place exchange cycles
// (American flag sort) used for larger ranges chain each move to the load before it.
void radixSortKeys(RowEntry* begin, RowEntry* end, int byte, Scratch scratch) {
  for (;;) {
    std::size_t size = static_cast<std::size_t>(end - begin);
    if (byte == 8 || size < 2) return;
    if (size <= kSmallRange) {
      std::sort(begin, end, [](const RowEntry& a, const RowEntry& b) { return a.key < b.key; });
      return;
    }
    int shift = 56 - 8 * byte;
    auto digit = [shift](const RowEntry& entry) {
      return static_cast<unsigned>(entry.key >> shift) & 0xffu;
    };
    std::size_t count[256] = {};
    for (RowEntry* entry = begin; entry != end; ++entry) ++count[digit(*entry)];
    if (count[digit(*begin)] == size) {
      ++byte;
      continue;
    }
    std::size_t head[256], tail[256];
    std::size_t offset = 0;
    for (int bucket = 0; bucket < 256; ++bucket) {
      head[bucket] = offset;
      offset += count[bucket];
      tail[bucket] = offset;
    }
    if (size <= scratch.size) {
      for (RowEntry* entry = begin; entry != end; ++entry)
        scratch.entries[head[digit(*entry)]++] = *entry;
      std::copy(scratch.entries, scratch.entries + size, begin);
    } else {
      for (int bucket = 0; bucket < 256; ++bucket) {
        while (head[bucket] < tail[bucket]) {
          RowEntry entry = begin[head[bucket]];
          unsigned target = digit(entry);
          while (target != static_cast<unsigned>(bucket)) {
            std::swap(entry, begin[head[target]++]);
            target = digit(entry);
          }
          begin[head[bucket]++] = entry;
        }
      }
    }
    std::size_t start = 0;
    for (int bucket = 0; bucket < 256; ++bucket) {
      if (count[bucket] > 1)
        radixSortKeys(begin + start, begin + start + count[bucket], byte + 1, scratch);
      start += count[bucket];
    }
    return;
  }
}

// Finishes a run of entries with equal keys by comparing the texts from `from` on, where all of
// them have at least `from` bytes and agree before it. Writes the distinct rows in order to
// `out` (at or before `begin`) and returns the end of what it wrote.
RowEntry* finishByComparison(RowEntry* begin, RowEntry* end, std::size_t from, RowEntry* out) {
  auto compare = [from](const RowEntry& a, const RowEntry& b) {
    return compareRows(a.row + from, b.row + from);
  };
  std::size_t size = static_cast<std::size_t>(end - begin);
  std::size_t kept = 1;
  if (size <= kComparisonRun) {
    // Insertion sort that drops a row as soon as it meets its equal.
    for (std::size_t i = 1; i < size; ++i) {
      RowEntry entry = begin[i];
      std::size_t place = kept;
      int order = -1;
      while (place > 0 && (order = compare(entry, begin[place - 1])) < 0) --place;
      if (place > 0 && order == 0) continue;
      std::move_backward(begin + place, begin + kept, begin + kept + 1);
      begin[place] = entry;
      ++kept;
    }
  } else {
    std::sort(begin, end,
              [&compare](const RowEntry& a, const RowEntry& b) { return compare(a, b) < 0; });
    for (std::size_t i = 1; i < size; ++i)
      if (compare(begin[i], begin[kept - 1]) != 0) begin[kept++] = begin[i];
  }
  return std::move(begin, begin + kept, out);
}

RowEntry* sortUnique(RowEntry* begin, RowEntry* end, Level level, Scratch scratch);

// Finishes a long run of entries with equal keys one level deeper.
//
// All rows of the run share the bytes [0, next) once padded with zeros, where next is the end of
// the current window. A row whose text ends before `next` (a short row) holds exactly the first
// length bytes of that common padded prefix and the rest of it is zeros, so: two short rows are
// equal when their lengths are, a shorter one sorts first, and every short row sorts before every
// row that reaches `next` (whose text begins with the whole common prefix). A short row's text
// ends at or after the current offset (the level guarantees that) and within the trailing zeros
// of the common prefix (a nonzero byte there is a real byte of every row), so looking for the
// line end in those bytes finds every short row and reads no byte past any text. The short rows
// are kept once per length; the others, which all share the real bytes [0, next), go on with the
// window [next, next + 8).
RowEntry* finishDeeper(RowEntry* begin, RowEntry* end, Level level, Scratch scratch,
                       RowEntry* out) {
  std::uint64_t key = begin->key;
  std::size_t next = level.offset + 8;
  std::size_t zeroStart =
      key == 0 ? level.zeroStart : next - static_cast<std::size_t>(__builtin_ctzll(key) / 8);
  std::size_t scanFrom = std::max(zeroStart, level.offset);
  if (next > kDeepestOffset) return finishByComparison(begin, end, level.offset, out);

  Row shortRows[8] = {};  // by length - offset
  std::size_t size = static_cast<std::size_t>(end - begin);
  RowEntry* longEnd = begin;
  for (std::size_t i = 0; i < size; ++i) {
    if (i + kPrefetchDistance < size) prefetchText(begin[i + kPrefetchDistance].row, scanFrom);
    Row row = begin[i].row;
    std::size_t length = next;
    for (std::size_t at = scanFrom; at < next; ++at) {
      if (row[at] == '\n') {
        length = at;
        break;
      }
    }
    if (length < next) {
      shortRows[length - level.offset] = row;
      continue;
    }
    longEnd->key = keyAt(row, next);
    longEnd->row = row;
    ++longEnd;
  }
  RowEntry* longRowsEnd = sortUnique(begin, longEnd, Level{next, zeroStart}, scratch);

  std::size_t shortCount = 0;
  for (Row row : shortRows) shortCount += row != nullptr;
  if (shortCount > 0) {
    // There is room: every short row left a slot behind the long ones.
    std::move_backward(begin, longRowsEnd, longRowsEnd + shortCount);
    RowEntry* slot = begin;
    for (Row row : shortRows)
      if (row != nullptr) (slot++)->row = row;
  }
  RowEntry* finished = longRowsEnd + shortCount;
  for (RowEntry* entry = begin; entry != finished; ++entry) entry->key = key;
  return std::move(begin, finished, out);
}

// Walks a range sorted by key, finishes every run of equal keys and keeps each row once.
RowEntry* sweep(RowEntry* begin, RowEntry* end, Level level, Scratch scratch) {
  std::size_t size = static_cast<std::size_t>(end - begin);
  auto sharesKey = [begin, size](std::size_t i) {
    return (i > 0 && begin[i].key == begin[i - 1].key) ||
           (i + 1 < size && begin[i].key == begin[i + 1].key);
  };
  RowEntry* out = begin;
  std::size_t prefetched = 0;
  for (std::size_t i = 0; i < size;) {
    std::size_t runEnd = i + 1;
    while (runEnd < size && begin[runEnd].key == begin[i].key) ++runEnd;
    // Fetch the texts of the runs ahead: only rows in runs are read.
    for (std::size_t limit = std::min(size, runEnd + kPrefetchDistance); prefetched < limit;
         ++prefetched) {
      if (sharesKey(prefetched)) prefetchText(begin[prefetched].row, level.offset);
    }
    std::size_t runSize = runEnd - i;
    if (runSize == 1) {
      *out++ = begin[i];
    } else if (runSize <= kComparisonRun) {
      // Compare past the window when no row can end inside it.
      std::size_t from = (begin[i].key & 0xff) != 0 ? level.offset + 8 : level.offset;
      out = finishByComparison(begin + i, begin + runEnd, from, out);
    } else {
      out = finishDeeper(begin + i, begin + runEnd, level, scratch, out);
    }
    i = runEnd;
  }
  return out;
}

// Sorts a range of one level and removes its repeated rows; returns the end of the kept rows,
// which start at `begin`.
RowEntry* sortUnique(RowEntry* begin, RowEntry* end, Level level, Scratch scratch) {
  radixSortKeys(begin, end, 0, scratch);
  return sweep(begin, end, level, scratch);
}

}  // namespace

void sortUniqueRows(RowVector& rows) {
  if (rows.size() < 2) return;
  std::size_t scratchSize = std::min(rows.size(), kScratchEntries);
  std::unique_ptr<RowEntry[]> scratch(new RowEntry[scratchSize]);
  RowEntry* end = sortUnique(rows.data(), rows.data() + rows.size(), Level{0, 0},
                             Scratch{scratch.get(), scratchSize});
  rows.resize(static_cast<std::size_t>(end - rows.data()));
}
