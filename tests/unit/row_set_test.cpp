// Row order and the row set: unsigned byte order with a proper prefix first, duplicates
// collapsed, whatever the order of insertion.
#include "storage/row_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "memory/text_arena.h"
#include "row/row.h"
#include "storage/row_filter.h"
#include "storage/row_forms.h"
#include "storage/set_operations.h"

using namespace relalg;

namespace {

// Every row of the set once, in row order, read with the set's cursor.
template <typename Visit>
void forEachInOrder(RowSet& rows, Visit&& visit) {
  rows.makeOrdered();
  for (SetCursor row = rows.cursor(); row.more(); row.next()) visit(rowText(row.entry().row));
}

// The listed rows of a set, as texts.
std::vector<std::string> listed(RowSet& rows) {
  std::vector<std::string> texts;
  for (const RowEntry& entry : rows.listRows()) texts.emplace_back(rowText(entry.row));
  return texts;
}

// The expected listing: std::string compares bytes as unsigned and puts a proper prefix first.
std::vector<std::string> sortedUnique(std::vector<std::string> texts) {
  std::set<std::string> unique(texts.begin(), texts.end());
  return {unique.begin(), unique.end()};
}

// The bits of a view that keeps texts[first], texts[first + step], ... of an ordered set whose
// rows are `texts`; `kept` gets those texts.
RowBits keepEvery(const std::vector<std::string>& texts, std::size_t first, std::size_t step,
                  std::vector<std::string>& kept) {
  RowBits bits(bitWords(texts.size()), 0);
  for (std::size_t i = first; i < texts.size(); i += step) {
    setBit(bits.data(), i);
    kept.push_back(texts[i]);
  }
  return bits;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

// Rows chosen around the places where an order goes wrong: prefixes, bytes from 0x80 up, NUL
// bytes, and the eighth and ninth byte where a row's key ends.
const std::vector<std::string> kTrickyRows = {
    "",
    "1",
    " 1",
    "10",
    "10,x",
    "2,y",
    "9",
    "B,1",
    "a,1",
    "a",
    "a,b",
    "z",
    "\xC3\xA9",
    "\x7F",
    "\x80",
    "\xFF",
    std::string("a\0", 2),
    std::string("a\0\0", 3),
    "a\x01",
    "abcdefg",
    "abcdefgh",
    "abcdefgh1",
    "abcdefgh2",
    "abcdefgi",
    std::string("abcdefg\0", 8),
    std::string("abcdefgh\0", 9),
};

class RowOrderTest : public testing::Test {
 protected:
  Row store(const std::string& text) { return arena.storeRow(text); }
  TextArena arena;
};

TEST_F(RowOrderTest, CompareRowsIsUnsignedByteOrderWithPrefixFirst) {
  for (const std::string& a : kTrickyRows) {
    for (const std::string& b : kTrickyRows) {
      Row rowA = store(a), rowB = store(b);
      SCOPED_TRACE(testing::PrintToString(a) + " against " + testing::PrintToString(b));
      EXPECT_EQ(sign(compareRows(rowA, rowB)), sign(a.compare(b)));
      EXPECT_EQ(rowLess(rowA, rowB), a < b);
      EXPECT_EQ(entryLess(RowEntry(rowA), RowEntry(rowB)), a < b);
      EXPECT_EQ(sign(compareEntries(RowEntry(rowA), RowEntry(rowB))), sign(a.compare(b)));
      // Different keys must order rows the way their texts order.
      if (rowKey(rowA) != rowKey(rowB)) {
        EXPECT_EQ(rowKey(rowA) < rowKey(rowB), a < b);
      }
    }
  }
}

TEST_F(RowOrderTest, RowTextEndsAtTheLineFeed) {
  Row row = store("1, 2");
  EXPECT_EQ(rowText(row), "1, 2");
  EXPECT_EQ(rowLength(row), 4u);
  EXPECT_EQ(rowText(store("")), "");
}

struct InsertCase {
  std::vector<std::string> inserted;
  std::vector<std::string> listed;
};

class RowSetInsertTest : public testing::TestWithParam<InsertCase> {
 protected:
  TextArena arena;
};

TEST_P(RowSetInsertTest, ListsEveryRowOnceInRowOrder) {
  RowSet rows;
  for (const std::string& text : GetParam().inserted) rows.insert(arena.storeRow(text));
  EXPECT_EQ(listed(rows), GetParam().listed);
  EXPECT_EQ(rows.countRows(), GetParam().listed.size());
  EXPECT_EQ(rows.empty(), GetParam().listed.empty());
  // Listing again gives the same.
  EXPECT_EQ(listed(rows), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Insertions, RowSetInsertTest,
    testing::Values(
        InsertCase{{}, {}}, InsertCase{{"x"}, {"x"}},
        InsertCase{{"2,y", "10,x", "2,y"}, {"10,x", "2,y"}}, InsertCase{{"a", "a"}, {"a"}},
        InsertCase{{"a", "a", "b"}, {"a", "b"}}, InsertCase{{"b", "a", "a"}, {"a", "b"}},
        InsertCase{{"a,1", "B,1", " 1", "1"}, {" 1", "1", "B,1", "a,1"}},
        InsertCase{{"a,b", "a"}, {"a", "a,b"}},
        InsertCase{{"\xC3\xA9", "z", "\x80", "\x7F"}, {"z", "\x7F", "\x80", "\xC3\xA9"}},
        InsertCase{{"a\x01", std::string("a\0", 2), "a"}, {"a", std::string("a\0", 2), "a\x01"}},
        InsertCase{{"abcdefgh2", "abcdefgh", "abcdefgh1", "abcdefg", "abcdefgh1"},
                   {"abcdefg", "abcdefgh", "abcdefgh1", "abcdefgh2"}},
        InsertCase{{"   ", "", "1", ""}, {"", "   ", "1"}}));

TEST(RowSetTest, InsertingAfterListingListsTheWholeSetAgain) {
  TextArena arena;
  RowSet rows;
  for (const char* text : {"c", "a"}) rows.insert(arena.storeRow(text));
  EXPECT_EQ(listed(rows), (std::vector<std::string>{"a", "c"}));
  for (const char* text : {"b", "a", "d"}) rows.insert(arena.storeRow(text));
  EXPECT_EQ(listed(rows), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A set made from lines can give its list back and make it again from them; rows inserted after
// it was listed are in no line, so the list must then stay.
TEST(RowSetTest, RowsInsertedAfterListingSurviveAReleaseOfTheList) {
  TextArena arena;
  std::string lines = "c\na\n";
  std::string more = "e\nb\n";
  for (bool byLines : {false, true}) {
    SCOPED_TRACE(byLines ? "inserted as lines" : "inserted as rows");
    RowSet rows;
    rows.insertLines(lines.data(), lines.data() + lines.size());
    EXPECT_EQ(listed(rows), (std::vector<std::string>{"a", "c"}));
    if (byLines) {
      rows.insertLines(more.data(), more.data() + more.size());
    } else {
      rows.insert(arena.storeRow("e"));
      rows.insert(arena.storeRow("b"));
    }
    EXPECT_EQ(listed(rows), (std::vector<std::string>{"a", "b", "c", "e"}));
    rows.releaseList();
    EXPECT_EQ(listed(rows), (std::vector<std::string>{"a", "b", "c", "e"}));
  }
}

TEST(RowSetTest, AssignedRowsReplaceTheContent) {
  TextArena arena;
  RowSet rows;
  rows.insert(arena.storeRow("old"));
  RowVector ordered;
  for (const char* text : {"1", "2", "3"}) ordered.emplace_back(arena.storeRow(text));
  rows.assignOrdered(ordered);
  EXPECT_EQ(listed(rows), (std::vector<std::string>{"1", "2", "3"}));

  RowVector unordered;
  for (const char* text : {"y", "x", "y", "w"}) unordered.emplace_back(arena.storeRow(text));
  rows.assignUnordered(unordered);
  EXPECT_EQ(listed(rows), (std::vector<std::string>{"w", "x", "y"}));
}

// Large sets take other sorting paths than small ones; rows sharing long prefixes, short rows
// and many repeats check all of them against a plain ordered set.
TEST(RowSetTest, LargeSetsListLikeAnOrderedSet) {
  std::mt19937 random(12345);
  const std::string alphabet = std::string("\0 ,019ABab\x7F\x80\xFF", 13);
  const std::vector<std::string> prefixes = {"", "a", "abcdefg", "abcdefgh", "abcdefghijklmnop"};
  for (std::size_t count : {50u, 300u, 5000u, 60000u}) {
    TextArena arena;
    RowSet rows;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
      std::string text = prefixes[random() % prefixes.size()];
      std::size_t length = random() % 11;
      for (std::size_t j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
      texts.push_back(text);
      rows.insert(arena.storeRow(text));
    }
    EXPECT_EQ(listed(rows), sortedUnique(texts)) << count << " rows";
  }
}

// A view keeps some entries of an ordered set's list: it visits them in order without a list of
// its own, makes one when listed, and keeps the viewed list from being released.
TEST(RowSetTest, ViewsListTheRowsTheirBitsKeep) {
  std::string lines;
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    texts.push_back(std::to_string(i));
    lines += texts.back() + '\n';
  }
  RowSet rows;
  rows.insertLines(lines.data(), lines.data() + lines.size());
  rows.makeOrdered();
  EXPECT_TRUE(RowSetForms(rows).canReleaseList());
  std::sort(texts.begin(), texts.end());

  // Every third row, across word boundaries of the bitmap.
  std::vector<std::string> kept;
  RowBits bits = keepEvery(texts, 0, 3, kept);
  RowSet view;
  RowSetForms(view).assignView(rows, bits, kept.size());
  EXPECT_FALSE(RowSetForms(rows).canReleaseList());
  EXPECT_EQ(view.countRows(), kept.size());
  EXPECT_EQ(view.sizeBound(), kept.size());
  std::vector<std::string> visited;
  forEachInOrder(view, [&](std::string_view text) { visited.emplace_back(text); });
  EXPECT_EQ(visited, kept);
  EXPECT_EQ(listed(view), kept);

  RowSet empty;
  RowSetForms(empty).assignView(rows, RowBits(bits.size(), 0), 0);
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(listed(empty).empty());
}

// A merge of two ordered sets lists their rows once each without a list of its own, keeps both
// sides' lists, can be viewed like a list, and a view of it outlives the merge becoming a list.
TEST(RowSetTest, MergesListEveryRowOfBothSetsOnce) {
  std::string firstLines, secondLines;
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i) {
    firstLines += std::to_string(i * 3 % 401) + "\n";
    secondLines += std::to_string(i * 7 % 503) + ",x\n";
    texts.push_back(std::to_string(i * 3 % 401));
    texts.push_back(std::to_string(i * 7 % 503) + ",x");
  }
  for (int i = 0; i < 100; ++i) {  // rows both sets hold
    firstLines += "both" + std::to_string(i) + "\n";
    secondLines += "both" + std::to_string(i) + "\n";
    texts.push_back("both" + std::to_string(i));
  }
  std::vector<std::string> expected = sortedUnique(texts);
  RowSet first, second;
  first.insertLines(firstLines.data(), firstLines.data() + firstLines.size());
  second.insertLines(secondLines.data(), secondLines.data() + secondLines.size());
  first.makeOrdered();
  second.makeOrdered();

  RowSet merge;
  RowSetForms(merge).assignMerge(first, second);
  EXPECT_FALSE(RowSetForms(first).canReleaseList());
  EXPECT_FALSE(RowSetForms(second).canReleaseList());
  EXPECT_TRUE(merge.isOrdered());
  EXPECT_EQ(merge.countRows(), expected.size());
  EXPECT_EQ(merge.sizeBound(), expected.size());
  std::size_t textBytes = 0;
  for (const std::string& text : expected) textBytes += text.size() + 1;
  EXPECT_NEAR(static_cast<double>(merge.estimatedTextBytes()), static_cast<double>(textBytes),
              textBytes * 0.2);
  std::vector<std::string> visited;
  forEachInOrder(merge, [&](std::string_view text) { visited.emplace_back(text); });
  EXPECT_EQ(visited, expected);

  // Every other row of the merge, by position.
  ASSERT_EQ(RowSetForms(merge).listed().size, expected.size());
  std::vector<std::string> kept;
  RowBits bits = keepEvery(expected, 0, 2, kept);
  RowSet view;
  RowSetForms(view).assignView(merge, bits, kept.size());
  EXPECT_EQ(listed(merge), expected);  // the merge becomes a list of its own
  visited.clear();
  forEachInOrder(view, [&](std::string_view text) { visited.emplace_back(text); });
  EXPECT_EQ(visited, kept);
  EXPECT_EQ(listed(view), kept);
}

// The bound counts the lines of the blocks held, wherever their line feeds fall, in blocks long
// enough to be counted in several pieces.
TEST(RowSetTest, SizeBoundCountsEveryLineOfItsBlocks) {
  std::mt19937 random(7);
  for (std::size_t shift = 0; shift <= 16; ++shift) {
    std::string lines = std::string(shift + 1, 'x') + '\n';
    std::size_t count = 1;
    for (; lines.size() < 20000; ++count)
      lines += std::string(1 + random() % 40, 'a' + static_cast<char>(random() % 3)) + '\n';
    RowSet rows;
    rows.insertLines(lines.data(), lines.data() + lines.size());
    EXPECT_EQ(rows.sizeBound(), count) << shift;
  }
}

}  // namespace

// The cursor reads every form a set can hold its rows in (a list, lines sorted by first byte, a
// view by bits, a merge of lists or of lines, a view of a merge) in row order, and seek stops at
// the first row not before the one sought, counting the rows it passed.
TEST(SetCursorTest, ReadsEveryFormInOrderAndSeeks) {
  setTuning(Tuning::everyFastPath());
  std::string firstLines, secondLines;
  std::vector<std::string> firstTexts, secondTexts;
  // Texts of a first byte and a number: many first bytes, so that both sides sort by first byte.
  auto text = [](char first, int number) {
    std::string made = std::to_string(number);
    made.insert(made.begin(), first);
    return made;
  };
  for (int i = 0; i < 300; ++i) {
    firstTexts.push_back(text(static_cast<char>('a' + i % 7), i * 13 % 97));
    secondTexts.push_back(text(static_cast<char>('c' + i % 5), i * 7 % 89));
    firstLines += firstTexts.back() + "\n";
    secondLines += secondTexts.back() + "\n";
  }
  // Each set reads a copy of its own: a sort by first byte gives its lines' pages back.
  std::deque<std::string> copies;
  auto lines = [&copies](RowSet& set, const std::string& text) {
    const std::string& copy = copies.emplace_back(text);
    set.insertLines(copy.data(), copy.data() + copy.size());
  };
  std::vector<std::string> both = firstTexts;
  both.insert(both.end(), secondTexts.begin(), secondTexts.end());

  struct Form {
    std::string name;
    RowSet* set;
    std::vector<std::string> expected;
  };
  RowSet list, sorted, view, listMerge, lineMerge, mergeView;
  RowSet a1, b1, a2, b2;
  lines(list, firstLines);
  list.makeOrdered();
  lines(sorted, firstLines);
  ASSERT_TRUE(RowSetForms(sorted).sortLinesByFirstByte().byFirstByte);
  std::vector<std::string> all = sortedUnique(firstTexts);
  std::vector<std::string> everyThird;
  RowBits bits = keepEvery(all, 0, 3, everyThird);
  RowSetForms(view).assignView(list, bits, everyThird.size());
  lines(a1, firstLines);
  lines(b1, secondLines);
  a1.makeOrdered();
  b1.makeOrdered();
  RowSetForms(listMerge).assignMerge(a1, b1);
  lines(a2, firstLines);
  lines(b2, secondLines);
  ASSERT_TRUE(RowSetForms(a2).sortLinesByFirstByte().byFirstByte);
  ASSERT_TRUE(RowSetForms(b2).sortLinesByFirstByte().byFirstByte);
  RowSetForms(lineMerge).assignMerge(a2, b2);
  std::vector<std::string> merged = sortedUnique(both);
  std::vector<std::string> everyOther;
  RowBits mergeBits = keepEvery(merged, 1, 2, everyOther);
  RowSetForms(mergeView).assignView(lineMerge, mergeBits, everyOther.size());
  setTuning(Tuning{});

  for (const Form& form : std::vector<Form>{{"list", &list, all},
                                            {"sorted by first byte", &sorted, all},
                                            {"view", &view, everyThird},
                                            {"merge of lists", &listMerge, merged},
                                            {"merge of lines", &lineMerge, merged},
                                            {"view of a merge", &mergeView, everyOther}}) {
    ASSERT_TRUE(form.set->isOrdered()) << form.name;
    std::vector<std::string> read;
    for (SetCursor row = form.set->cursor(); row.more(); row.next()) {
      row.fetchAhead();
      read.emplace_back(rowText(row.entry().row));
    }
    EXPECT_EQ(read, form.expected) << form.name;
    for (const std::string& sought : {std::string("a"), std::string("c5"), std::string("d4"),
                                      form.expected[form.expected.size() / 2], std::string("z")}) {
      std::string line = sought + "\n";
      SetCursor row = form.set->cursor();
      std::size_t passed = row.seek(RowEntry(line.data()));
      auto at = std::lower_bound(form.expected.begin(), form.expected.end(), sought);
      EXPECT_EQ(passed, static_cast<std::size_t>(at - form.expected.begin()))
          << form.name << " " << sought;
      EXPECT_EQ(row.more(), at != form.expected.end()) << form.name << " " << sought;
      if (row.more() && at != form.expected.end()) {
        EXPECT_EQ(rowText(row.entry().row), *at) << form.name << " " << sought;
      }
    }
  }
}

// A set counts the sets that point into it, a view of a view and a list of kept rows included,
// until they are gone: only then may its list go or its texts move. Moving them earlier would
// leave those sets reading memory given back.
TEST(RowSetTest, ViewersKeepTheListAndTheTextsUntilTheyAreGone) {
  setTuning(Tuning::everyFastPath());
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += std::to_string(i * 7 % 300) + "\n";
  auto fill = [&lines](RowSet& rows) {
    rows.insertLines(lines.data(), lines.data() + lines.size());
  };

  RowSet rows;
  fill(rows);
  rows.makeOrdered();
  RowBits all(bitWords(rows.countRows()), ~std::uint64_t{0});
  {
    auto first = std::make_unique<RowSet>();
    RowSetForms(*first).assignView(rows, all, rows.countRows());
    RowSet second;
    RowSetForms(second).assignView(*first, all, rows.countRows());
    first.reset();  // the view in between goes; the second still reads `rows`'s list
    EXPECT_FALSE(RowSetForms(rows).canReleaseList());
    EXPECT_EQ(listed(second).size(), 300u);
  }
  EXPECT_TRUE(RowSetForms(rows).canReleaseList());

  // Kept rows of a set read as lines point into those lines: no sort by first byte moves them.
  RowSet input;
  fill(input);
  {
    RowSet kept;
    keepRowsWhere(
        input, 1, [](std::string_view text, auto, auto) { return text < "2"; }, kept);
    EXPECT_FALSE(RowSetForms(input).sortLinesByFirstByte().byFirstByte);
    EXPECT_EQ(kept.countRows(), 112u);
  }
  EXPECT_TRUE(RowSetForms(input).sortLinesByFirstByte().byFirstByte);
  EXPECT_EQ(input.countRows(), 300u);
  setTuning(Tuning{});
}

// filterRows keeps the rows of its first side that the second lacks (or holds) on every path
// of an input table: its texts gathered on one thread or in two halves, or sorted by first byte
// and walked region by region. The first side keeps every row, whatever reads it afterwards:
// read while the result lives, after the result goes, and after its list was given back.
TEST(SetOperationsTest, FilterLeavesItsFirstSideWhole) {
  Tuning halves;
  halves.parallelSortRows = 2;
  halves.twoThreadRows = 2;
  halves.assumeSecondCore = true;
  struct Path {
    std::string name;
    Tuning tuning;
  };
  const std::vector<Path> paths = {{"gathered on one thread", Tuning{}},
                                   {"gathered in two halves", halves},
                                   {"sorted by first byte", Tuning::everyFastPath()}};
  // Many first bytes, rows repeated, and half of A's rows in B.
  std::vector<std::string> aTexts, bTexts;
  std::string aLines, bLines;
  for (int i = 0; i < 2000; ++i) {
    std::string number = std::to_string(i * 37 % 1500);
    aTexts.push_back(static_cast<char>('a' + i % 11) + number);
    bTexts.push_back(i % 2 == 0 ? aTexts.back() : 'b' + aTexts.back());
    aLines += aTexts.back() + "\n";
    bLines += bTexts.back() + "\n";
  }
  const std::vector<std::string> allA = sortedUnique(aTexts);
  const std::set<std::string> inB(bTexts.begin(), bTexts.end());
  auto readInOrder = [](RowSet& rows) {
    std::vector<std::string> texts;
    forEachInOrder(rows, [&texts](std::string_view text) { texts.emplace_back(text); });
    return texts;
  };

  for (const Path& path : paths) {
    for (Membership keep : {Membership::kNotInB, Membership::kInB}) {
      std::vector<std::string> expected;
      for (const std::string& text : allA)
        if ((inB.count(text) != 0) == (keep == Membership::kInB)) expected.push_back(text);
      ASSERT_FALSE(expected.empty());
      setTuning(path.tuning);
      // Copies of their own: a sort by first byte gives the pages of its lines back.
      std::string aCopy = aLines, bCopy = bLines;
      RowSet a, b;
      a.insertLines(aCopy.data(), aCopy.data() + aCopy.size());
      b.insertLines(bCopy.data(), bCopy.data() + bCopy.size());
      {
        RowSet result;
        filterRows(a, b, keep, result);
        EXPECT_EQ(readInOrder(result), expected) << path.name;
        EXPECT_EQ(readInOrder(a), allA) << path.name << ", while the result lives";
      }
      EXPECT_EQ(readInOrder(a), allA) << path.name << ", after the result went";
      a.releaseList();
      EXPECT_EQ(readInOrder(a), allA) << path.name << ", after its list was given back";
      setTuning(Tuning{});
    }
  }
}
