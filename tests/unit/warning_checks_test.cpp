// The parts the warnings are made of: which names are close, which rows hold more values than
// their table has columns, and what the look over a select condition notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/near_names.h"
#include "catalog/table.h"
#include "condition/condition_checks.h"
#include "input/wide_rows.h"

using namespace relalg;

namespace {

struct DistanceCase {
  std::string written;
  std::string name;
  std::optional<int> distance;
};

class NameDistanceTest : public testing::TestWithParam<DistanceCase> {};

TEST_P(NameDistanceTest, TellsHowCloseAWrittenNameIs) {
  const DistanceCase& c = GetParam();
  EXPECT_EQ(nameDistance(c.written, c.name), c.distance)
      << "\"" << c.written << "\" for \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameDistanceTest,
    testing::Values(DistanceCase{"dept", "dept", std::nullopt},  // the name itself
                    DistanceCase{" dept  ", "dept", 0}, DistanceCase{"name ", "name", 0},
                    DistanceCase{"Dept", "dept", 1}, DistanceCase{"SELECT", "select", 1},
                    DistanceCase{"dpt", "dept", 2},              // dropped
                    DistanceCase{"deptt", "dept", 2},            // inserted
                    DistanceCase{"dapt", "dept", 2},             // changed
                    DistanceCase{"dpet", "dept", 2},             // neighbours swapped
                    DistanceCase{"Dpt", "dept", 2},              // letter case aside
                    DistanceCase{"selct", "select", 2},          // operators too
                    DistanceCase{"dp", "dept", std::nullopt},    // two apart
                    DistanceCase{"tpde", "dept", std::nullopt},  // far swaps
                    DistanceCase{"agee", "age", std::nullopt},   // names under four bytes
                    DistanceCase{"ag", "age", std::nullopt}, DistanceCase{"x", "", std::nullopt}));

TEST(NearestNameTest, TakesTheClosestAndOnlyWhenItIsTheOnlyOne) {
  std::vector<std::string> columns = {"name", "Name2", "dept", "depth"};
  EXPECT_EQ(nearestName("NAME", columns), "name");          // case beats an edit
  EXPECT_EQ(nearestName("name ", columns), "name");         // spaces beat all
  EXPECT_EQ(nearestName("dept ", columns), "dept");         // one space: trimmed, not an edit
  EXPECT_EQ(nearestName("dep", columns), "dept");           // "depth" is two edits away
  EXPECT_EQ(nearestName("deptx", columns), std::nullopt);   // "dept" and "depth" both one edit
  EXPECT_EQ(nearestName("salary", columns), std::nullopt);  // nothing close
  EXPECT_EQ(didYouMean("dpt", columns), "; did you mean \"dept\"?");
  EXPECT_EQ(didYouMean("salary", columns), "");
}

// Lines of `rows` rows "a,b,c" with the rows at the given indexes replaced.
std::string lines(std::size_t rows, const std::vector<std::pair<std::size_t, std::string>>& odd) {
  std::string text;
  for (std::size_t i = 0; i < rows; ++i) {
    std::string row = "a";
    row += std::to_string(i);
    row += ",b,c";
    for (const auto& [at, replacement] : odd)
      if (at == i) row = replacement;
    text += row + "\n";
  }
  return text;
}

struct WideCase {
  std::string label;
  std::string text;
  std::size_t columns;
  std::size_t blocks;  // the text is handed over in this many pieces of whole lines
  std::size_t count;
  std::string first;
};

class WideRowsTest : public testing::TestWithParam<WideCase> {};

TEST_P(WideRowsTest, CountsRowsWithMoreValuesThanColumnsAndKeepsTheFirst) {
  const WideCase& c = GetParam();
  WideRowCounter counter(c.columns);
  // Cut into pieces at line ends, handed over in file order.
  std::size_t start = 0;
  for (std::size_t piece = 1; piece <= c.blocks; ++piece) {
    std::size_t end =
        piece == c.blocks ? c.text.size() : c.text.find('\n', c.text.size() * piece / c.blocks) + 1;
    counter.addLines(c.text.data() + start, c.text.data() + end);
    start = end;
  }
  WideRowCounter::Result result = counter.result();
  EXPECT_EQ(result.count, c.count);
  EXPECT_EQ(std::string(result.first), c.first);
}

// Enough rows that most lie past the part looked at row by row.
constexpr std::size_t kMany = 3 * WideRowCounter::kExactBytes / 8;

INSTANTIATE_TEST_SUITE_P(
    Cases, WideRowsTest,
    testing::Values(
        WideCase{"none", lines(10, {}), 3, 1, 0, ""},
        WideCase{"early", lines(10, {{2, "x,y,z,w"}, {7, "p,q,r,s,t"}}), 3, 2, 2, "x,y,z,w"},
        // A row may end in a "," (an empty last value): that is one value more.
        WideCase{"trailing comma", lines(4, {{1, "x,y,z,"}}), 3, 1, 1, "x,y,z,"},
        // Short rows are not wide.
        WideCase{"short", lines(4, {{1, "x"}, {2, "x,y"}}), 3, 1, 0, ""},
        WideCase{"no columns", "x\ny\n", 0, 1, 2, "x"},
        // Past the rows looked at one by one, the counts of "," and lines find them.
        WideCase{"late", lines(kMany, {{kMany - 5, "late,1,2,3"}}), 3, 3, 1, "late,1,2,3"},
        WideCase{"early and late", lines(kMany, {{3, "e,1,2,3"}, {kMany - 2, "l,1,2,3"}}), 3, 4, 2,
                 "e,1,2,3"},
        // A short row late makes the counts differ too; only the wide rows are counted. (A wide
        // and a short row whose "," make up for each other exactly, both late, go unnoticed.)
        WideCase{"late with a short row", lines(kMany, {{kMany - 9, "s"}, {kMany - 3, "w,1,2,3"}}),
                 3, 2, 1, "w,1,2,3"}),
    [](const testing::TestParamInfo<WideCase>& info) {
      std::string name = info.param.label;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

struct ReviewCase {
  std::string condition;
  std::vector<std::string> notes;  // a part of each note's message, in order
  std::vector<std::string> orderings;
};

class ConditionReviewTest : public testing::TestWithParam<ReviewCase> {};

TEST_P(ConditionReviewTest, NotesWhatIsProbablyNotMeant) {
  const ReviewCase& c = GetParam();
  Table table = Table::fromSchemaLine("emp(id int,name text,dept text,age INT,code char)");
  ConditionReview review = reviewCondition(table, c.condition);
  std::vector<std::string> messages;
  for (const ConditionNote& note : review.notes) messages.push_back(note.message);
  ASSERT_EQ(messages.size(), c.notes.size()) << testing::PrintToString(messages);
  for (std::size_t i = 0; i < messages.size(); ++i)
    EXPECT_NE(messages[i].find(c.notes[i]), std::string::npos) << messages[i];
  std::vector<std::string> orderings;
  for (const OrderingComparison& ordering : review.orderings) orderings.push_back(ordering.call);
  EXPECT_EQ(orderings, c.orderings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionReviewTest,
    testing::Values(
        // What is meant raises nothing.
        ReviewCase{"AND(EQ(dept,sales),NOT(LT(name,b)))", {}, {}}, ReviewCase{"true", {}, {}},
        ReviewCase{"OR(EQ(dept,it),false)", {}, {}},
        // Names close to a column, in every way a name can be close.
        ReviewCase{"EQ(dpt,sales)",
                   {"\"dpt\" names no column of \"emp\", so it is compared as the literal text it "
                    "is; did you mean \"dept\"?"},
                   {}},
        ReviewCase{"EQ(sales,Dept)", {"did you mean \"dept\""}, {}},
        ReviewCase{"EQ(name ,x)", {"did you mean \"name\""}, {}},
        // Neither side a column: the same for every row.
        ReviewCase{"EQ(region,x)", {"the same for every row"}, {}},
        // Keywords written otherwise, and calls that are no keyword.
        ReviewCase{"eq(dept,x)", {"did you mean \"EQ\""}, {}},
        ReviewCase{"And(EQ(dept,x),true)", {"did you mean \"AND\""}, {}},
        ReviewCase{"EQ (dept,x)", {"followed directly by \"(\""}, {}},
        ReviewCase{"GREATER(age,20)", {"the keywords are EQ, NEQ"}, {}},
        ReviewCase{"(EQ(dept,x))", {"parentheses"}, {}},
        // A call that is no keyword inside a connective: noted once, not again for what
        // follows from it (its comma makes AND read three pieces).
        ReviewCase{"AND(GREATER(age,20),EQ(dept,x))", {"\"GREATER\" is not"}, {}},
        // Ignored arguments.
        ReviewCase{"EQ(dept,x,y)", {"\"y\" is ignored"}, {}},
        ReviewCase{"OR(EQ(dept,x),EQ(dept,y),EQ(dept,z))", {"\"...\" is ignored"}, {}},
        ReviewCase{"NOT(false,x)", {"whole argument text"}, {}},
        ReviewCase{"AND(x,true)", {"\"x\" is neither"}, {}},
        ReviewCase{"EQ(dept,x),true", {"outside every call"}, {}},
        // Texts that never hold.
        ReviewCase{"TRUE", {"did you mean \"true\""}, {}},
        ReviewCase{"EQ(dept,x)y", {"never holds"}, {}}, ReviewCase{"", {"empty"}, {}},
        // A zero byte in the condition is text, never taken for an inner call's truth word.
        ReviewCase{std::string("AND(x\0,true)", 12), {"\"x\\x00\" is neither"}, {}},
        ReviewCase{std::string("\0", 1), {"\"\\x00\" is neither a keyword call"}, {}},
        // Orderings of numbers as texts: a column with a numeric type word against a digit
        // literal or another such column; not equality, not text columns, not other literals.
        ReviewCase{"GT(age,9)", {}, {"GT(age,9)"}}, ReviewCase{"LTE(7,id)", {}, {"LTE(7,id)"}},
        ReviewCase{"AND(LT(id,age),GTE(age,10))", {}, {"LT(id,age)", "GTE(age,10)"}},
        ReviewCase{"EQ(age,9)", {}, {}}, ReviewCase{"LT(code,9)", {}, {}},
        ReviewCase{"LT(age,x9)", {}, {}}, ReviewCase{"LT(age,name)", {}, {}}));

struct PlaceCase {
  std::string condition;
  std::string note;  // a part of the note's message
  std::size_t at;    // where the note points in the condition
};

class ConditionNotePlaceTest : public testing::TestWithParam<PlaceCase> {};

// Each note points at what it is about, also where the same text stands elsewhere.
TEST_P(ConditionNotePlaceTest, PointsAtWhatTheNoteIsAbout) {
  const PlaceCase& c = GetParam();
  Table table = Table::fromSchemaLine("emp(id int,name text,dept text,age INT,code char)");
  ConditionReview review = reviewCondition(table, c.condition);
  // The first note of that message.
  auto note = std::find_if(review.notes.begin(), review.notes.end(), [&](const ConditionNote& n) {
    return n.message.find(c.note) != std::string::npos;
  });
  ASSERT_NE(note, review.notes.end()) << c.condition;
  EXPECT_EQ(note->at, c.at) << note->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionNotePlaceTest,
    testing::Values(
        // The argument that is close to a column, not the same text as a keyword's argument.
        PlaceCase{"OR(EQ(name,dpt),EQ(dpt,x))", "\"dpt\" names no column", 11},
        PlaceCase{"AND(EQ(x,dept),EQ(dpt,y))", "\"dpt\" names no column", 18},
        // An ignored argument: its own place, or the call's keyword when it holds a call.
        PlaceCase{"EQ(name,x,name)", "\"name\" is ignored", 10},
        PlaceCase{"OR(true,false,EQ(name,x))", "\"...\" is ignored", 0},
        // The call named otherwise, at its name; parentheses alone at their "(".
        PlaceCase{"OR(EQ(name,x),eq(name,x))", "\"eq\" is not", 14},
        PlaceCase{"AND(true,(EQ(name,x)))", "parentheses", 9},
        PlaceCase{"OR(NOT(true),NOT(false,x))", "NOT takes", 13},
        // Both sides no column: the first.
        PlaceCase{"AND(EQ(region,x),true)", "the same for every row", 7},
        // A word that is no truth word among AND's arguments.
        PlaceCase{"AND(true,maybe)", "\"maybe\" is neither", 9},
        // What decides the condition: the text after the last "," outside every call, or that
        // "," when a call follows it; text around calls; the whole text.
        PlaceCase{"EQ(name,true),true", "outside every call", 14},
        PlaceCase{"true,EQ(name,x)", "outside every call", 4},
        PlaceCase{"EQ(name,x)x", "text around", 10},
        PlaceCase{"x,ture", "did you mean \"true\"", 2},
        // An empty condition points at its end; one after a "," at that ",".
        PlaceCase{"", "empty", 0}, PlaceCase{"true,", "empty", 4}));

TEST(OrderingComparisonTest, KnowsWhereItsCallStands) {
  Table table = Table::fromSchemaLine("emp(id int,age int)");
  ConditionReview review = reviewCondition(table, "AND(LT(age,10),OR(false,GT(9,id)))");
  ASSERT_EQ(review.orderings.size(), 2u);
  EXPECT_EQ(review.orderings[0].at, 4u);
  EXPECT_EQ(review.orderings[1].at, 24u);
}

TEST(NumericTypeWordTest, KnowsTheUsualWordsInAnyCase) {
  for (const char* word : {"int", "INT", "Integer", "bigint", "decimal", "float8", "real"})
    EXPECT_TRUE(isNumericTypeWord(word)) << word;
  for (const char* word : {"text", "char", "", "integers", "date"})
    EXPECT_FALSE(isNumericTypeWord(word)) << word;
}

}  // namespace
