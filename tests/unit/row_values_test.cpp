// Cutting rows into values, and visiting a set's rows in shares: the shares must cover every row
// exactly once, in order for an ordered set or a view of one.
#include "table/row_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "table/row_set.h"
#include "table/text_arena.h"

namespace {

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
