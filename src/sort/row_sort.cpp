#include "sort/row_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "base/side_by_side.h"
#include "base/tuning.h"

namespace relalg {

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
//
// A large range is first split in two by a key near the median of its keys, smaller keys to the
// front: a run of equal keys then lies wholly on one side, so each side is sorted and swept on its
// own thread, with its own scratch space, and the rows kept by the second side are moved down
// behind those of the first. When most keys are equal there is no balanced split; the range is
// sorted on one thread and its large runs, one level deeper, are split in turn.
namespace {

// The comparison sorts' ranges, the deepest offset and the least scratch space are thresholds of
// tuning() (see tuning.h). Scratch space for a radix pass, which distributes a range that fits it
// through it rather than in place: for a long list one entry for every so many rows, so that the
// ranges the first pass leaves (row texts seldom start with more than about 64 different bytes)
// fit it; at most the largest size.
constexpr std::size_t kRowsPerScratchEntry = 32;
constexpr std::size_t kLargestScratchEntries = std::size_t{1} << 20;
// How many entries ahead of its work a loop fetches row texts.
constexpr std::size_t kPrefetchDistance = 24;
// How many slots ahead of its next one a bucket of an in-place radix pass is fetched.
constexpr std::size_t kBucketPrefetch = 16;
// How many keys are read to pick the key that splits a range.
constexpr std::size_t kSampleSize = 1024;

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
    if (size <= tuning().sortComparisonRange) {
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
            // Each bucket is filled front to back: fetch its slot a few moves ahead, so that the
            // exchange chain on a range far larger than the cache does not wait on memory.
            __builtin_prefetch(begin + std::min(head[target] + kBucketPrefetch, size - 1), 1);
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
  if (size <= tuning().sortComparisonRun) {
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

RowEntry* sortUnique(RowEntry* begin, RowEntry* end, Level level, Scratch scratch,
                     const Scratch* spare);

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
                       const Scratch* spare, RowEntry* out) {
  std::uint64_t key = begin->key;
  std::size_t next = level.offset + 8;
  std::size_t zeroStart =
      key == 0 ? level.zeroStart : next - static_cast<std::size_t>(__builtin_ctzll(key) / 8);
  std::size_t scanFrom = std::max(zeroStart, level.offset);
  if (next > tuning().sortDeepestOffset) return finishByComparison(begin, end, level.offset, out);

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
  RowEntry* longRowsEnd = sortUnique(begin, longEnd, Level{next, zeroStart}, scratch, spare);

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
RowEntry* sweep(RowEntry* begin, RowEntry* end, Level level, Scratch scratch,
                const Scratch* spare) {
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
    } else if (runSize <= tuning().sortComparisonRun) {
      // Compare past the window when no row can end inside it.
      std::size_t from = (begin[i].key & 0xff) != 0 ? level.offset + 8 : level.offset;
      out = finishByComparison(begin + i, begin + runEnd, from, out);
    } else {
      out = finishDeeper(begin + i, begin + runEnd, level, scratch, spare, out);
    }
    i = runEnd;
  }
  return out;
}

// Finds a key that splits the range into two parts of about equal size, the entries with smaller
// keys and the others, judging by a sample of the keys (one from each stretch of the range, at a
// pseudo-random place in it so that a regular pattern in the input cannot fool it). Returns false
// when the sample shows no such key because most entries share one key.
bool findSplitKey(const RowEntry* begin, const RowEntry* end, std::uint64_t& splitKey) {
  std::size_t size = static_cast<std::size_t>(end - begin);
  // A range shorter than a whole sample (only where the tests set the threshold low) is sampled
  // one key per entry.
  const std::size_t sampleSize = std::min(kSampleSize, size);
  if (sampleSize < 2) return false;
  std::size_t stride = size / sampleSize;
  std::uint64_t sample[kSampleSize];
  std::uint64_t random = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < sampleSize; ++i) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    sample[i] = begin[i * stride + random % stride].key;
  }
  std::sort(sample, sample + sampleSize);
  std::uint64_t median = sample[sampleSize / 2];
  // Either the entries below the median go to the first side, or those up to and including it.
  std::size_t below =
      static_cast<std::size_t>(std::lower_bound(sample, sample + sampleSize, median) - sample);
  std::size_t upTo =
      static_cast<std::size_t>(std::upper_bound(sample, sample + sampleSize, median) - sample);
  auto distance = [sampleSize](std::size_t count) {
    return count > sampleSize / 2 ? count - sampleSize / 2 : sampleSize / 2 - count;
  };
  bool takeBelow = upTo == sampleSize || distance(below) <= distance(upTo);
  std::size_t firstSide = takeBelow ? below : upTo;
  if (firstSide < sampleSize / 4 || firstSide > sampleSize - sampleSize / 4) return false;
  splitKey = takeBelow ? median : median + 1;
  return true;
}

// Moves the entries with keys below `splitKey` to the front of the range and returns the end of
// them. Works inward from both ends a block at a time: first notes, without branching, which
// entries of a block from each end are on the wrong side, then swaps them pairwise, so that keys
// in random order cost no mispredicted branches.
RowEntry* partitionByKey(RowEntry* begin, RowEntry* end, std::uint64_t splitKey) {
  constexpr std::size_t kBlock = 64;
  unsigned char leftMisplaced[kBlock], rightMisplaced[kBlock];
  std::size_t leftCount = 0, leftFirst = 0, rightCount = 0, rightFirst = 0;
  // Entries before `left` are small, entries from `right` on are large.
  RowEntry* left = begin;
  RowEntry* right = end;
  while (right - left >= static_cast<std::ptrdiff_t>(2 * kBlock)) {
    if (leftCount == 0) {
      leftFirst = 0;
      for (std::size_t i = 0; i < kBlock; ++i) {
        leftMisplaced[leftCount] = static_cast<unsigned char>(i);
        leftCount += left[i].key >= splitKey;
      }
    }
    if (rightCount == 0) {
      rightFirst = 0;
      for (std::size_t i = 0; i < kBlock; ++i) {
        rightMisplaced[rightCount] = static_cast<unsigned char>(i);
        rightCount += (right - 1 - i)->key < splitKey;
      }
    }
    std::size_t pairs = std::min(leftCount, rightCount);
    for (std::size_t i = 0; i < pairs; ++i)
      std::swap(left[leftMisplaced[leftFirst + i]], *(right - 1 - rightMisplaced[rightFirst + i]));
    leftCount -= pairs;
    leftFirst += pairs;
    rightCount -= pairs;
    rightFirst += pairs;
    if (leftCount == 0) left += kBlock;
    if (rightCount == 0) right -= kBlock;
  }
  return std::partition(left, right,
                        [splitKey](const RowEntry& entry) { return entry.key < splitKey; });
}

// Sorts a large range on two threads: both halves of the range are partitioned by the split key
// at once, the misplaced blocks are exchanged so that all smaller keys come first, and each side
// is sorted and swept on its own thread. No run of equal keys spans the sides, so the kept rows of
// the second side only have to be moved down behind those of the first.
RowEntry* sortUniqueInTwo(RowEntry* begin, RowEntry* end, Level level, Scratch scratch,
                          Scratch spare, std::uint64_t splitKey) {
  RowEntry* middle = begin + (end - begin) / 2;
  RowEntry* firstLarge = nullptr;
  RowEntry* secondLarge = nullptr;
  runSideBySide([&] { firstLarge = partitionByKey(begin, middle, splitKey); },
                [&] { secondLarge = partitionByKey(middle, end, splitKey); });
  // [firstLarge, middle) holds large keys, [middle, secondLarge) small ones: swapping the shorter
  // block with the far end of the other puts every small key before every large one.
  std::size_t exchanged =
      static_cast<std::size_t>(std::min(middle - firstLarge, secondLarge - middle));
  std::swap_ranges(firstLarge, firstLarge + exchanged, secondLarge - exchanged);
  RowEntry* split = firstLarge + (secondLarge - middle);

  RowEntry* firstKept = nullptr;
  RowEntry* secondKept = nullptr;
  runSideBySide([&] { firstKept = sortUnique(begin, split, level, scratch, nullptr); },
                [&] { secondKept = sortUnique(split, end, level, spare, nullptr); });
  return std::move(split, secondKept, firstKept);
}

// Sorts a range of one level and removes its repeated rows; returns the end of the kept rows,
// which start at `begin`. With `spare` scratch space for a second thread, a large range is sorted
// on two threads (or, when its keys offer no balanced split, its large runs of equal keys are).
RowEntry* sortUnique(RowEntry* begin, RowEntry* end, Level level, Scratch scratch,
                     const Scratch* spare) {
  std::uint64_t splitKey = 0;
  if (spare != nullptr && static_cast<std::size_t>(end - begin) >= tuning().parallelSortRows &&
      findSplitKey(begin, end, splitKey))
    return sortUniqueInTwo(begin, end, level, scratch, *spare, splitKey);
  radixSortKeys(begin, end, 0, scratch);
  return sweep(begin, end, level, scratch, spare);
}

}  // namespace

void sortUniqueRows(RowVector& rows) {
  if (rows.size() < 2) return;
  std::size_t scratchSize = std::min(
      rows.size(), std::clamp(rows.size() / kRowsPerScratchEntry, tuning().sortScratchEntries,
                              std::max(tuning().sortScratchEntries, kLargestScratchEntries)));
  bool twoThreads = twoThreadsFor(rows.size(), tuning().parallelSortRows);
  // Both threads' scratch space is allocated here, before any thread starts, and left unwritten
  // (see large_allocator.h): every entry is written before it is read.
  RowVector scratch(scratchSize * (twoThreads ? 2 : 1));
  Scratch spare{scratch.data() + scratchSize, scratchSize};
  RowEntry* end = sortUnique(rows.data(), rows.data() + rows.size(), Level{0, 0},
                             Scratch{scratch.data(), scratchSize}, twoThreads ? &spare : nullptr);
  rows.resize(static_cast<std::size_t>(end - rows.data()));
}

RowEntry* sortUniqueRange(RowEntry* begin, RowEntry* end, RowVector& scratch) {
  if (end - begin < 2) return end;
  return sortUnique(begin, end, Level{0, 0}, Scratch{scratch.data(), scratch.size()}, nullptr);
}

}  // namespace relalg
