#include "sort/first_byte_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "base/side_by_side.h"
#include "base/tuning.h"
#include "row/line_scan.h"
#include "row/row.h"
#include "sort/row_sort.h"

namespace relalg {

namespace {

// visitLinesByFirstByte copies about this share of the lines at a time.
constexpr std::size_t kVisitGroups = 4;

std::size_t regionOf(Row line) {
  auto first = static_cast<unsigned char>(*line);
  return first == '\n' ? 0 : first;
}

using Parts = std::array<std::vector<LineBlock>, 2>;

// The lines cut in two parts of about equal size at a line end, for two threads to read.
Parts cutInTwo(const std::vector<LineBlock>& lines) {
  std::size_t total = 0;
  for (const auto& [begin, end] : lines) total += static_cast<std::size_t>(end - begin);
  Parts parts;
  std::size_t seen = 0;
  bool cut = false;
  for (const auto& [begin, end] : lines) {
    auto size = static_cast<std::size_t>(end - begin);
    if (!cut && seen + size > total / 2) {
      // Every line ends with '\n', so one ends at or after the middle.
      const char* middle = begin + (total / 2 - seen);
      const char* after = static_cast<const char*>(std::memchr(middle, '\n', end - middle)) + 1;
      parts[0].emplace_back(begin, after);
      parts[1].emplace_back(after, end);
      cut = true;
    } else {
      parts[cut ? 1 : 0].emplace_back(begin, end);
    }
    seen += size;
  }
  return parts;
}

struct RegionCounts {
  std::array<std::size_t, kFirstByteRegions> bytes{};
  std::array<std::size_t, kFirstByteRegions> rows{};
};

RegionCounts countLines(const std::vector<LineBlock>& part) {
  RegionCounts counts;
  for (const auto& [begin, end] : part) {
    forEachLine(begin, end, [&counts](const char* line, std::size_t size) {
      std::size_t region = regionOf(line);
      counts.bytes[region] += size;
      ++counts.rows[region];
    });
  }
  return counts;
}

// Where each region's lines go, as offsets into a text holding them all: a region starts at
// start[region], and the second part's lines of it follow the first part's.
struct Layout {
  std::array<RegionCounts, 2> counts;
  std::array<std::size_t, kFirstByteRegions + 1> start{};
  std::size_t rows = 0;
  std::size_t largestRows = 0;
  std::size_t largestBytes = 0;
};

// Counts the lines of both parts by region. Returns false when one region holds too many rows.
bool planRegions(const Parts& parts, Layout& layout) {
  runSideBySide([&] { layout.counts[0] = countLines(parts[0]); },
                [&] { layout.counts[1] = countLines(parts[1]); });
  for (std::size_t region = 0; region < kFirstByteRegions; ++region) {
    std::size_t rows = layout.counts[0].rows[region] + layout.counts[1].rows[region];
    std::size_t bytes = layout.counts[0].bytes[region] + layout.counts[1].bytes[region];
    layout.start[region + 1] = layout.start[region] + bytes;
    layout.rows += rows;
    layout.largestRows = std::max(layout.largestRows, rows);
    layout.largestBytes = std::max(layout.largestBytes, bytes);
  }
  return layout.rows > 0 && layout.largestRows <= layout.rows / tuning().firstByteLargestShare;
}

// Copies every line of `part` whose region is in [first, end) to the end of its region's lines,
// `at` holding where each region's next line goes (a copy of its own: the other thread's may
// share a cache line with it).
void copyToRegions(const std::vector<LineBlock>& part, std::array<char*, kFirstByteRegions> at,
                   std::size_t first, std::size_t end) {
  for (const auto& [begin, blockEnd] : part) {
    forEachLine(begin, blockEnd, [&](const char* line, std::size_t size) {
      std::size_t region = regionOf(line);
      if (region - first < end - first) {
        char*& to = at[region];
        std::memcpy(to, line, size);
        to += size;
      }
    });
  }
}

// Room for sorting one region: a list of its rows, scratch space for the sort and its sorted
// lines.
struct RegionRoom {
  RegionRoom(std::size_t rows, std::size_t bytes)
      : entries(rows), scratch(rows), text(static_cast<char*>(allocateLarge(bytes))) {}
  RowVector entries;
  RowVector scratch;
  LargeBuffer text;
};

// One room per thread; throws std::bad_alloc.
std::vector<RegionRoom> makeRooms(const Layout& layout) {
  std::vector<RegionRoom> rooms;
  int threads = twoThreadsFor(2, 0) ? 2 : 1;
  for (int room = 0; room < threads; ++room)
    rooms.emplace_back(layout.largestRows, layout.largestBytes);
  return rooms;
}

// Sorts the region [begin, end) in place and returns the end of its distinct rows, which start
// at `begin`; counts them in `rows`.
char* sortRegion(char* begin, char* end, RegionRoom& room, std::size_t& rows) {
  RowEntry* listed = room.entries.data();
  forEachLine(begin, end, [&listed](const char* line, std::size_t) { *listed++ = RowEntry(line); });
  RowEntry* kept = sortUniqueRange(room.entries.data(), listed, room.scratch);
  char* out = room.text.get();
  for (const RowEntry* entry = room.entries.data(); entry != kept; ++entry) {
    std::size_t size = rowLength(entry->row) + 1;
    std::memcpy(out, entry->row, size);
    out += size;
  }
  auto written = static_cast<std::size_t>(out - room.text.get());
  std::memcpy(begin, room.text.get(), written);
  rows = static_cast<std::size_t>(kept - room.entries.data());
  return begin + written;
}

// Copies the lines of the regions [first, end) into `text`, which holds those regions from
// layout.start[first] on, sorts each region there and calls done(region, lines, rows) with its
// distinct rows. Each thread with a room of its own copies half of the lines and then sorts the
// next region not yet taken.
template <typename Done>
void sortRegions(const Parts& parts, const Layout& layout, std::size_t first, std::size_t end,
                 char* text, std::vector<RegionRoom>& rooms, Done&& done) {
  std::array<std::array<char*, kFirstByteRegions>, 2> at{};
  for (std::size_t region = first; region < end; ++region) {
    at[0][region] = text + (layout.start[region] - layout.start[first]);
    at[1][region] = at[0][region] + layout.counts[0].bytes[region];
  }
  runSideBySide([&] { copyToRegions(parts[0], at[0], first, end); },
                [&] { copyToRegions(parts[1], at[1], first, end); });
  std::atomic<std::size_t> next{first};
  auto sortNext = [&](RegionRoom& room) {
    for (std::size_t region; (region = next.fetch_add(1)) < end;) {
      char* begin = text + (layout.start[region] - layout.start[first]);
      std::size_t rows = 0;
      char* kept =
          sortRegion(begin, begin + (layout.start[region + 1] - layout.start[region]), room, rows);
      done(region, LineBlock(begin, kept), rows);
    }
  };
  if (rooms.size() == 2)
    runSideBySide([&] { sortNext(rooms[0]); }, [&] { sortNext(rooms[1]); });
  else
    sortNext(rooms[0]);
}

}  // namespace

bool sortLinesByFirstByte(const std::vector<LineBlock>& lines, FirstByteLines& sorted) {
  Parts parts = cutInTwo(lines);
  Layout layout;
  if (!planRegions(parts, layout)) return false;
  FirstByteLines result;
  std::vector<RegionRoom> rooms;
  try {
    result.text.reset(static_cast<char*>(allocateLarge(layout.start[kFirstByteRegions])));
    rooms = makeRooms(layout);
  } catch (const std::bad_alloc&) {
    return false;
  }
  result.blocks.resize(kFirstByteRegions);
  sortRegions(parts, layout, 0, kFirstByteRegions, result.text.get(), rooms,
              [&](std::size_t region, LineBlock block, std::size_t rows) {
                result.blocks[region] = block;
                result.regionRows[region] = rows;
              });
  for (std::size_t rows : result.regionRows) result.rows += rows;
  // Repeated rows leave room at the end of their regions: the regions move down to close it.
  char* to = result.text.get();
  for (LineBlock& block : result.blocks) {
    auto size = static_cast<std::size_t>(block.second - block.first);
    std::memmove(to, block.first, size);
    block = LineBlock(to, to + size);
    to += size;
  }
  sorted = std::move(result);
  return true;
}

bool visitLinesByFirstByte(const std::vector<LineBlock>& lines,
                           const std::function<void(std::size_t, LineBlock)>& visit) {
  Parts parts = cutInTwo(lines);
  Layout layout;
  if (!planRegions(parts, layout)) return false;
  // Groups of whole regions in order, each at most about a kVisitGroups-th of the lines.
  std::size_t target =
      std::max(layout.start[kFirstByteRegions] / kVisitGroups, layout.largestBytes);
  std::vector<std::size_t> groupStarts{0};
  std::size_t largestGroup = 0;
  for (std::size_t region = 0; region < kFirstByteRegions; ++region) {
    if (layout.start[region + 1] - layout.start[groupStarts.back()] > target)
      groupStarts.push_back(region);
    largestGroup =
        std::max(largestGroup, layout.start[region + 1] - layout.start[groupStarts.back()]);
  }
  groupStarts.push_back(kFirstByteRegions);
  LargeBuffer text;
  std::vector<RegionRoom> rooms;
  try {
    text.reset(static_cast<char*>(allocateLarge(largestGroup)));
    rooms = makeRooms(layout);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t group = 0; group + 1 < groupStarts.size(); ++group) {
    sortRegions(parts, layout, groupStarts[group], groupStarts[group + 1], text.get(), rooms,
                [&](std::size_t region, LineBlock block, std::size_t) { visit(region, block); });
  }
  return true;
}

}  // namespace relalg
