// The merge of two sorted lists, or of two blocks of lines in row order, kept as bits: walking it
// must give the union of both sides in row order, each row once, with or without a bitmap of kept
// positions, at every length around the 64-position words the bits come in.
#include "storage/merged_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "memory/text_arena.h"

using namespace relalg;

namespace {

class MergedListsTest : public testing::Test {
 protected:
  // A sorted list of the texts (sorted and unique already).
  RowVector list(const std::vector<std::string>& texts) {
    RowVector rows;
    for (const std::string& text : texts) rows.emplace_back(arena.storeRow(text));
    return rows;
  }

  // One block of lines holding the texts (sorted and unique already).
  LineBlock lines(const std::vector<std::string>& texts) {
    std::string& block = blocks.emplace_back();
    for (const std::string& text : texts) block += text + "\n";
    return {block.data(), block.data() + block.size()};
  }

  // `count` distinct sorted texts drawn from a pool small enough for the two lists to share
  // many rows; the texts share long prefixes so that keys alone do not decide.
  std::vector<std::string> randomTexts(std::size_t count, std::size_t pool) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i)
      texts.push_back("abcdefgh" + std::to_string(random() % pool));
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
  }

  TextArena arena;
  std::deque<std::string> blocks;
  std::mt19937 random{11};
};

std::vector<std::string> walk(const MergedLists& merge, const std::uint64_t* kept,
                              std::vector<std::size_t>* positions = nullptr) {
  std::vector<std::string> texts;
  merge.forEach(kept, [&](std::size_t i, const RowEntry& entry) {
    if (positions != nullptr) positions->push_back(i);
    texts.emplace_back(rowText(entry.row));
  });
  return texts;
}

TEST_F(MergedListsTest, WalksTheUnionOfBothListsInRowOrder) {
  // Sizes around word ends, an empty side, one side all before or after the other.
  std::vector<std::pair<std::size_t, std::size_t>> sizes = {
      {0, 0}, {0, 5}, {5, 0}, {1, 1}, {63, 1}, {64, 64}, {65, 0}, {100, 300}, {1000, 1000}};
  for (auto [firstCount, secondCount] : sizes) {
    std::vector<std::string> a = randomTexts(firstCount, firstCount + secondCount + 1);
    std::vector<std::string> b = randomTexts(secondCount, firstCount + secondCount + 1);
    std::vector<std::string> expected;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
    RowVector first = list(a), second = list(b);
    for (const MergedLists& merge :
         {MergedLists(first, second), MergedLists(lines(a), a.size(), lines(b), b.size())}) {
      EXPECT_EQ(merge.size(), expected.size()) << firstCount << "+" << secondCount;
      std::vector<std::size_t> positions;
      EXPECT_EQ(walk(merge, nullptr, &positions), expected) << firstCount << "+" << secondCount;
      for (std::size_t i = 0; i < positions.size(); ++i) ASSERT_EQ(positions[i], i);
    }
  }
  // Disjoint sides, one wholly after the other, both ways round.
  RowVector low = list({"a", "b", "c"}), high = list({"x", "y"});
  EXPECT_EQ(walk(MergedLists(low, high), nullptr),
            (std::vector<std::string>{"a", "b", "c", "x", "y"}));
  EXPECT_EQ(walk(MergedLists(high, low), nullptr),
            (std::vector<std::string>{"a", "b", "c", "x", "y"}));
  EXPECT_EQ(walk(MergedLists(lines({"x", "y"}), 2, lines({"", "a", "b"}), 3), nullptr),
            (std::vector<std::string>{"", "a", "b", "x", "y"}));
}

TEST_F(MergedListsTest, VisitsOnlyTheKeptPositions) {
  std::vector<std::string> a = randomTexts(700, 1000), b = randomTexts(700, 1000);
  std::vector<std::string> all;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all));
  RowVector first = list(a), second = list(b);
  // Whole words left out, single positions kept, and the last, partial word.
  RowBits kept(bitWords(all.size()), 0);
  std::vector<std::string> expected;
  std::vector<std::size_t> expectedPositions;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool keep = (i / 64) % 3 == 1 ? i % 64 == 5 : (i / 64) % 3 == 2 && i % 7 != 0;
    if (i + 1 == all.size()) keep = true;
    if (!keep) continue;
    setBit(kept.data(), i);
    expected.push_back(all[i]);
    expectedPositions.push_back(i);
  }
  for (const MergedLists& merge :
       {MergedLists(first, second), MergedLists(lines(a), a.size(), lines(b), b.size())}) {
    std::vector<std::size_t> positions;
    EXPECT_EQ(walk(merge, kept.data(), &positions), expected);
    EXPECT_EQ(positions, expectedPositions);
  }
}

}  // namespace
