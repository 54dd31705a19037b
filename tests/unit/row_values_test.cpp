// Cutting rows into values, and visiting every row of a set with its values.
#include "row/row_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "memory/text_arena.h"
#include "storage/row_set.h"

using namespace relalg;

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

// Long rows are cut sixteen bytes at a time, the last piece overlapping the one before: commas
// on both sides of every block boundary, at the ends and in a row, must each be found once.
TEST(RowValuesTest, CutMatchesAPlainSplitAtEveryLength) {
  unsigned state = 12345;
  for (std::size_t length = 0; length <= 70; ++length) {
    for (int variant = 0; variant < 20; ++variant) {
      std::string row;
      for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        row += (state >> 16) % 4 == 0 ? ',' : static_cast<char>('a' + (state >> 20) % 26);
      }
      std::vector<std::string> split(1);
      for (char c : row) {
        if (c == ',') {
          split.emplace_back();
        } else {
          split.back() += c;
        }
      }
      for (std::size_t count = 1; count <= split.size() + 1; ++count) {
        std::vector<std::string_view> values(count);
        std::size_t found = cutRowValues(row, count, values.data());
        std::vector<std::string> expected(split.begin(),
                                          split.begin() + std::min(count, split.size()));
        ASSERT_EQ(std::vector<std::string>(values.begin(), values.begin() + found), expected)
            << '"' << row << "\" count " << count;
      }
    }
  }
}

// Rows held as blocks of lines and as list entries are all visited once, with their values.
TEST(RowValuesTest, EveryRowIsVisitedOnceWithItsValues) {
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
  std::map<std::string, int> visits;
  rows.forEachRowWithValues(
      2, [&](std::string_view text, const std::string_view* values, std::size_t found) {
        ASSERT_EQ(found, 2u);
        EXPECT_EQ(std::string(values[0]) + "," + std::string(values[1]), text);
        ++visits[std::string(text)];
      });
  EXPECT_EQ(visits, expected);
}

}  // namespace
