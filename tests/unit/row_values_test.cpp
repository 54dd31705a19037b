// Cutting rows into values, and visiting a set's rows in shares: the fast block scan must agree
// with the plain per-row cut, and the shares must cover every row exactly once.
#include "table/row_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "table/row_set.h"
#include "table/text_arena.h"

namespace {

struct CutRow {
  std::string text;
  std::vector<std::string> values;
  bool operator==(const CutRow&) const = default;
};

std::vector<CutRow> cutEachLine(const std::string& block, std::size_t count) {
  std::vector<CutRow> rows;
  std::vector<std::string_view> values(count);
  forEachLineWithValues(block.data(), block.data() + block.size(), count, values.data(),
                        [&](std::string_view text, const std::string_view* cut, std::size_t found) {
                          rows.push_back({std::string(text), {cut, cut + found}});
                        });
  return rows;
}

std::vector<CutRow> cutOneByOne(const std::string& block, std::size_t count) {
  std::vector<CutRow> rows;
  std::vector<std::string_view> values(count);
  for (std::size_t start = 0; start < block.size();) {
    std::size_t feed = block.find('\n', start);
    std::string_view text(block.data() + start, feed - start);
    std::size_t found = cutRowValues(text, count, values.data());
    rows.push_back({std::string(text), {values.begin(), values.begin() + found}});
    start = feed + 1;
  }
  return rows;
}

TEST(RowValuesTest, CutKeepsEmptyValuesAndStopsAtTheCount) {
  struct Case {
    std::string row;
    std::size_t count;
    std::vector<std::string> values;
  } cases[] = {
      {"1,,3", 5, {"1", "", "3"}}, {"", 2, {""}},    {",", 3, {"", ""}},
      {"a,b,c", 2, {"a", "b"}},    {"a,b,c", 0, {}}, {"abc", 1, {"abc"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> values(c.count);
    std::size_t found = cutRowValues(c.row, c.count, values.data());
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.begin() + found), c.values)
        << '"' << c.row << "\" count " << c.count;
    EXPECT_EQ(cutEachLine(c.row + "\n", c.count), cutOneByOne(c.row + "\n", c.count));
  }
}

// Random blocks with lines of every length around the eight-byte steps of the scan, and bytes
// that differ from "," or "\n" only in the high bit or the low bits.
TEST(RowValuesTest, BlockScanAgreesWithCuttingEachLine) {
  std::mt19937 random(2024);
  const std::string alphabet = std::string(",,,a\0\x01\x0b\x09\x2d\x2b\xac\x8a\xff\x80", 14);
  for (int round = 0; round < 300; ++round) {
    std::string block;
    std::size_t lines = 1 + random() % 12;
    for (std::size_t i = 0; i < lines; ++i) {
      std::size_t length = random() % 20;
      for (std::size_t j = 0; j < length; ++j) block += alphabet[random() % alphabet.size()];
      block += '\n';
    }
    for (std::size_t count : {0u, 1u, 3u, 30u})
      ASSERT_EQ(cutEachLine(block, count), cutOneByOne(block, count))
          << "round " << round << " count " << count;
  }
}

// How many times the shares of a set visit each row text.
std::map<std::string, int> visitsOverShares(const RowSet& rows, std::size_t count) {
  std::map<std::string, int> visits;
  for (const RowSlice& slice : rows.slices(count)) {
    slice.forEachRowWithValues(
        1, [&](std::string_view text, const std::string_view* values, std::size_t found) {
          EXPECT_EQ(found, 1u);
          EXPECT_EQ(values[0], text.substr(0, text.find(',')));
          ++visits[std::string(text)];
        });
  }
  return visits;
}

TEST(RowSetSlicesTest, SharesVisitEveryRowOnce) {
  // Two blocks of lines of varied length, and rows inserted one by one.
  std::string first, second;
  std::map<std::string, int> expected;
  for (int i = 0; i < 40; ++i) {
    std::string line = std::to_string(i) + ",x" + std::string(i % 9, 'y');
    (i < 25 ? first : second) += line + '\n';
    expected[line] = 1;
  }
  TextArena arena;
  RowSet rows;
  rows.insertLines(first.data(), first.data() + first.size());
  rows.insertLines(second.data(), second.data() + second.size());
  for (const char* text : {"p,1", "q,2", "r,3"}) {
    rows.insert(arena.storeRow(text));
    expected[text] = 1;
  }
  for (std::size_t count : {1u, 2u, 3u, 7u, 100u})
    EXPECT_EQ(visitsOverShares(rows, count), expected) << count << " shares";
}

TEST(RowSetSlicesTest, SharesOfAnOrderedSetAreConsecutiveRanges) {
  TextArena arena;
  RowSet rows;
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    texts.push_back(std::to_string(i));
    rows.insert(arena.storeRow(texts.back()));
  }
  std::sort(texts.begin(), texts.end());
  rows.ordered();
  for (std::size_t count : {2u, 3u, 8u}) {
    std::vector<std::string> visited;
    for (const RowSlice& slice : rows.slices(count))
      slice.forEachRow([&](std::string_view text) { visited.emplace_back(text); });
    EXPECT_EQ(visited, texts) << count << " shares";
  }

  // A view keeping every third row: its shares, its ordered visit and its own list agree.
  RowBits bits((texts.size() + 63) / 64, 0);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < texts.size(); i += 3) {
    bits[i / 64] |= std::uint64_t{1} << (i % 64);
    kept.push_back(texts[i]);
  }
  RowSet view;
  view.assignView(rows, bits, kept.size());
  EXPECT_EQ(view.size(), kept.size());
  for (std::size_t count : {1u, 3u, 7u}) {
    std::vector<std::string> visited;
    for (const RowSlice& slice : view.slices(count))
      slice.forEachRow([&](std::string_view text) { visited.emplace_back(text); });
    EXPECT_EQ(visited, kept) << count << " shares of the view";
  }
  std::vector<std::string> listed;
  for (const RowEntry& entry : view.ordered()) listed.emplace_back(rowText(entry.row));
  EXPECT_EQ(listed, kept);
}

}  // namespace
