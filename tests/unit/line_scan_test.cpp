// Visiting lines: every line of a block once, in order, with its '\n', whether its end falls in
// the sixteen-byte steps or in the bytes after the last whole step, and in blocks shorter than
// one step.
#include "table/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
