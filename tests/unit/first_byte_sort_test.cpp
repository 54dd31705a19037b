// Sorting lines by first byte: the rows, region after region, must be the plain sort and
// deduplication of the input, each region holding exactly the rows that start with its byte (an
// empty row in region 0), whether the rows are sorted all at once or a few regions at a time and
// visited. The input spreads over several blocks of lines, so that the cut into two halves falls
// inside one, and holds empty rows, rows starting with bytes below '\n' and above 0x7f, rows that
// are prefixes of others and repeats.
#include "sort/first_byte_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "row/row.h"

using namespace relalg;

namespace {

struct Input {
  std::vector<std::string> blocks;  // lines, each ending with '\n'
  std::set<std::string> rows;       // what the sort must give, in row order (std::string compares
                                    // chars as unsigned bytes)
  std::vector<LineBlock> lines() const {
    std::vector<LineBlock> lines;
    for (const std::string& block : blocks)
      lines.emplace_back(block.data(), block.data() + block.size());
    return lines;
  }
};

Input spreadInput() {
  // A NUL first byte shares region 0 with the empty rows.
  const std::string firsts = std::string("\0\x01\x09 ,09AZaz~", 12) + "\x80\xc3\xff" + "bcdefgh";
  std::mt19937 random(7);
  Input input;
  input.blocks.resize(3);
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    if (i % 97 != 0) {
      text += firsts[random() % firsts.size()];
      text += std::to_string(random() % 2000);
      if (random() % 2 == 0) {
        text += ',';
        text += std::to_string(random() % 50);
      }
    }
    input.rows.insert(text);
    input.blocks[i % 7 == 0 ? 0 : i % 2 + 1] += text + "\n";
  }
  return input;
}

std::string joined(const std::set<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// The lines of `block` all belong to region `region`.
void expectRegion(std::size_t region, LineBlock block) {
  for (const char* line = block.first; line != block.second; line += rowLength(line) + 1) {
    auto first = static_cast<unsigned char>(*line);
    EXPECT_EQ(first == '\n' ? 0 : first, region);
  }
}

TEST(FirstByteSortTest, SortsEveryRowOnceRegionByRegion) {
  Input input = spreadInput();
  FirstByteLines sorted;
  ASSERT_TRUE(sortLinesByFirstByte(input.lines(), sorted));
  ASSERT_EQ(sorted.blocks.size(), kFirstByteRegions);
  // The blocks lie one after the other from the start of the text.
  const char* next = sorted.text.get();
  std::string text;
  std::size_t rows = 0;
  for (std::size_t region = 0; region < kFirstByteRegions; ++region) {
    const auto& [begin, end] = sorted.blocks[region];
    EXPECT_EQ(begin, next);
    next = end;
    expectRegion(region, sorted.blocks[region]);
    EXPECT_EQ(static_cast<std::size_t>(std::count(begin, end, '\n')), sorted.regionRows[region]);
    rows += sorted.regionRows[region];
    text.append(begin, end);
  }
  EXPECT_TRUE(text == joined(input.rows));
  EXPECT_EQ(sorted.rows, input.rows.size());
  EXPECT_EQ(rows, sorted.rows);
}

TEST(FirstByteSortTest, VisitsEveryRegionOnceWithItsSortedRows) {
  Input input = spreadInput();
  std::mutex mutex;
  std::vector<std::string> regions(kFirstByteRegions);
  std::vector<int> visits(kFirstByteRegions, 0);
  ASSERT_TRUE(visitLinesByFirstByte(input.lines(), [&](std::size_t region, LineBlock block) {
    std::lock_guard<std::mutex> lock(mutex);
    expectRegion(region, block);
    ++visits[region];
    regions[region].assign(block.first, block.second);
  }));
  EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), kFirstByteRegions);
  std::string text;
  for (const std::string& region : regions) text += region;
  EXPECT_TRUE(text == joined(input.rows));
}

// When one first byte starts too many rows, neither sorts: the caller lists the rows instead.
TEST(FirstByteSortTest, RowsThatShareTheirFirstByteAreLeftToTheCaller) {
  Input input;
  input.blocks.resize(1);
  for (int i = 0; i < 1000; ++i) {
    input.blocks[0] += i % 4 == 0 ? static_cast<char>('a' + i % 26) : 'm';
    input.blocks[0] += std::to_string(i);
    input.blocks[0] += '\n';
  }
  FirstByteLines sorted;
  EXPECT_FALSE(sortLinesByFirstByte(input.lines(), sorted));
  EXPECT_TRUE(sorted.blocks.empty());
  bool visited = false;
  EXPECT_FALSE(
      visitLinesByFirstByte(input.lines(), [&](std::size_t, LineBlock) { visited = true; }));
  EXPECT_FALSE(visited);
}

}  // namespace
