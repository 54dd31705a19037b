// Sorting row lists: the result of sortUniqueRows must equal a plain sort and deduplication by
// compareRows, keep every entry's key equal to its row's key, and read no byte past a row's line
// end. The rows are built to reach the deep passes of the sort: long shared prefixes, runs of NUL
// bytes where a key's zero padding and real zeros meet, rows that end at every depth, and many
// repeats. Lists from the two-thread threshold on also reach the split onto two threads, at the
// top and in long runs of rows that share their first bytes; with the threshold set low, short
// lists reach it too.
#include "sort/row_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "row/row.h"

using namespace relalg;

namespace {

// Each row in its own exact allocation, so that a read past its line end is caught by the
// address sanitizer.
class RowStore {
 public:
  Row store(const std::string& text) {
    auto row = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(row.get(), text.data(), text.size());
    row[text.size()] = '\n';
    rows_.push_back(std::move(row));
    return rows_.back().get();
  }

 private:
  std::vector<std::unique_ptr<char[]>> rows_;
};

// Sorts the texts with sortUniqueRows and checks the result against std::sort + std::unique with
// compareRows.
void expectSortedUnique(const std::vector<std::string>& texts) {
  RowStore store;
  RowVector rows;
  for (const std::string& text : texts) rows.emplace_back(store.store(text));
  RowVector expected = rows;
  std::sort(expected.begin(), expected.end(),
            [](const RowEntry& a, const RowEntry& b) { return rowLess(a.row, b.row); });
  expected.erase(std::unique(expected.begin(), expected.end(),
                             [](const RowEntry& a, const RowEntry& b) {
                               return compareRows(a.row, b.row) == 0;
                             }),
                 expected.end());

  sortUniqueRows(rows);

  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rowText(rows[i].row), rowText(expected[i].row)) << "at " << i;
    ASSERT_EQ(rows[i].key, rowKey(rows[i].row))
        << "key of " << testing::PrintToString(std::string(rowText(rows[i].row)));
  }
}

struct RandomCase {
  const char* name;
  std::size_t count;
  // Rows start with the first minPrefix..maxPrefix bytes of one of `bases`...
  std::vector<std::string> bases;
  std::size_t maxPrefix;
  // ...followed by 0..maxTail bytes drawn from `alphabet`.
  std::string alphabet;
  std::size_t maxTail;
  std::size_t minPrefix = 0;
};

std::vector<std::string> randomRows(const RandomCase& shape, std::mt19937& random) {
  std::vector<std::string> texts;
  texts.reserve(shape.count);
  for (std::size_t i = 0; i < shape.count; ++i) {
    const std::string& base = shape.bases[random() % shape.bases.size()];
    std::size_t maxPrefix = std::min(shape.maxPrefix, base.size());
    std::string text =
        base.substr(0, shape.minPrefix + random() % (maxPrefix - shape.minPrefix + 1));
    std::size_t tail = random() % (shape.maxTail + 1);
    for (std::size_t j = 0; j < tail; ++j) text += shape.alphabet[random() % shape.alphabet.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

std::string bytes(const char* text, std::size_t size) {
  return std::string(text, size);
}

const std::string kFortyBytes = "abc,abc,123,45,defghijklmnopqrstuvwxyz01";
const std::string kZeros(40, '\0');
const std::string kHighBytes(40, '\xFF');
const std::string kMixed =
    bytes("a\0\0\0\0\0\0\0\0\0\0\xFF\0\0\0\0\0\0\0\0b\0\0\0\0\0\0\0\0\0", 30);
const std::string kEdgeBytes = bytes("\0\x01,a\x7F\x80\xFF", 7);

class RowSortRandomTest : public testing::TestWithParam<RandomCase> {};

TEST_P(RowSortRandomTest, MatchesSortAndUnique) {
  std::mt19937 random(2024);
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{40},
                            std::size_t{700}, GetParam().count}) {
    RandomCase shape = GetParam();
    shape.count = count;
    SCOPED_TRACE(std::to_string(count) + " rows");
    expectSortedUnique(randomRows(shape, random));
    if (count > 1000) continue;
    SCOPED_TRACE("split onto two threads from two rows on");
    setTuning(Tuning::everyFastPath());
    expectSortedUnique(randomRows(shape, random));
    setTuning(Tuning{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RowSortRandomTest,
    testing::Values(
        // Text-like rows sharing prefixes of every length up to 40, with short tails.
        RandomCase{"SharedPrefixes", 200000, {kFortyBytes}, 40, kEdgeBytes, 3},
        // Rows of zero bytes only: padding and real zeros agree in every key.
        RandomCase{"ZerosOnly", 100000, {kZeros}, 40, bytes("\0", 1), 2},
        // Zeros after a nonzero byte, deep inside the rows, and 0xFF bytes.
        RandomCase{"ZerosAtDepth", 100000, {kMixed, kHighBytes, kZeros}, 30, kEdgeBytes, 2},
        // Rows shorter than a key, mostly repeats of one another.
        RandomCase{"ShortRows", 100000, {bytes("ab\0\xFF\0", 5)}, 5, kEdgeBytes, 2},
        // Few distinct rows, each repeated many times.
        RandomCase{"Repeats", 150000, {kFortyBytes, kMixed}, 40, "", 0},
        // Unrelated rows, as most real tables hold.
        RandomCase{"Unrelated", 150000, {""}, 0, "0123456789abc,", 14},
        // Large lists, split onto two threads. All rows share their first byte.
        RandomCase{
            "OneFirstByte", 2 * Tuning{}.parallelSortRows, {"q"}, 1, "0123456789abc,", 14, 1},
        // All rows share their first eight bytes: the split happens one level deeper.
        RandomCase{"SharedFirstKey",
                   2 * Tuning{}.parallelSortRows,
                   {"abc,abc,"},
                   8,
                   "0123456789abc,",
                   14,
                   8},
        // About a thousand distinct rows, most of them repeated many times, on both sides of
        // any split.
        RandomCase{"RepeatsEverywhere", 2 * Tuning{}.parallelSortRows, {""}, 0, "ab", 9}),
    [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// Rows that share more than a thousand bytes take the sort's deepest fallback.
TEST(RowSortTest, RowsSharingVeryLongPrefixes) {
  std::mt19937 random(7);
  std::string prefix(1100, 'x');
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 3000; ++i) {
    std::string text = prefix.substr(0, 1000 + random() % 101);
    if (random() % 2) text += static_cast<char>("\0a\xFF"[random() % 3]);
    texts.push_back(text);
  }
  expectSortedUnique(texts);
}

// A sorted input and one long run of a single row keep working on the paths that see them.
TEST(RowSortTest, SortedInputsAndOneRepeatedRow) {
  std::vector<std::string> ascending;
  for (int i = 0; i < 5000; ++i) ascending.push_back("row" + std::to_string(100000 + i));
  expectSortedUnique(ascending);
  std::reverse(ascending.begin(), ascending.end());
  expectSortedUnique(ascending);
  expectSortedUnique(std::vector<std::string>(50000, "the same row, repeated"));
  expectSortedUnique(std::vector<std::string>(50000, ""));
}

}  // namespace
