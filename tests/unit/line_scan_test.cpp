// Visiting lines: every line of a block once, in order, with its '\n', whether its end falls in
// the sixteen-byte steps or in the bytes after the last whole step, and in blocks shorter than
// one step. Counting line ends, and finding where a row falls in lines in row order.
#include "row/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/row_cursor.h"

using namespace relalg;

namespace {

std::vector<std::string> linesOf(const std::string& block) {
  std::vector<std::string> lines;
  forEachLine(block.data(), block.data() + block.size(),
              [&lines](const char* line, std::size_t size) { lines.emplace_back(line, size); });
  return lines;
}

TEST(LineScanTest, VisitsEveryLineOnceInOrder) {
  // Lines of every length from 0 to 40, so that line ends fall at every place within a step and
  // the block ends at a place that is not a whole step.
  std::string block;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string line = std::string(length, static_cast<char>('a' + length % 26)) + "\n";
    block += line;
    expected.push_back(line);
  }
  ASSERT_NE(block.size() % 16, 0u);
  EXPECT_EQ(linesOf(block), expected);
}

TEST(LineScanTest, ShortBlocks) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"\n", {"\n"}},
      {"a,b\n\n", {"a,b\n", "\n"}},
      {"fifteen bytes.\n", {"fifteen bytes.\n"}},
      {"sixteen  bytes.\n", {"sixteen  bytes.\n"}},
      {"seventeen bytes.\n", {"seventeen bytes.\n"}},
  };
  for (const auto& [block, expected] : cases) EXPECT_EQ(linesOf(block), expected) << block;
}

TEST(LineScanTest, CountsLineEnds) {
  // More than 255 steps of sixteen bytes, the most one round of byte counters holds, of lines
  // of many lengths and of line ends alone.
  std::string many;
  for (int i = 0; i < 2000; ++i) many += std::string(static_cast<std::size_t>(i % 7), 'x') + "\n";
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},
      {"\n", 1},
      {"a\n\n", 2},
      {"fifteen bytes.\n", 1},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n", 9},
      {many, 2000},
      {many + "xyz\n", 2001},
      {std::string(16 * 300, '\n'), 16 * 300}};
  for (const auto& [block, expected] : cases)
    EXPECT_EQ(countLineFeeds(block.data(), block.data() + block.size()), expected) << block.size();
}

TEST(LineScanTest, FindsWhereARowFallsInLinesInRowOrder) {
  const std::string lines = "\na\nab\nabc,d\nb\nba\nc\n\xc3\xa9\n";
  const std::vector<std::pair<std::string, std::string>> cases = {{"", ""},
                                                                  {"a", "a"},
                                                                  {"aa", "ab"},
                                                                  {"ab", "ab"},
                                                                  {"abc", "abc,d"},
                                                                  {"abc,d", "abc,d"},
                                                                  {"abc,e", "b"},
                                                                  {"b", "b"},
                                                                  {"bb", "c"},
                                                                  {"c", "c"},
                                                                  {"d", "\xc3\xa9"},
                                                                  {"\xc3\xa9", "\xc3\xa9"},
                                                                  {"\xc3\xaa", "(end)"}};
  LineBlock block(lines.data(), lines.data() + lines.size());
  for (const auto& [row, expected] : cases) {
    std::string text = row + "\n";
    const char* at = firstLineNotBefore(block, RowEntry(text.data()));
    EXPECT_EQ(at == block.second ? "(end)" : std::string(rowText(at)), expected) << row;
  }
}

}  // namespace
