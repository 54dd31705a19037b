// The condition scan, checked through both ways of running it: the plain pass for one row
// (evaluateCondition) and the program compiled once per select (ConditionProgram). Every case
// must give the same outcome, error message included, through both.
#include "condition/condition_evaluator.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/evaluation_error.h"
#include "catalog/table.h"

using namespace relalg;

namespace {

Table makeTable(std::string name, std::vector<std::string> columns) {
  Table table;
  table.name = std::move(name);
  table.types.assign(columns.size(), "text");
  table.columns = std::move(columns);
  return table;
}

// "true", "false" or "error: " and the message.
std::string plainOutcome(const Table& table, const std::string& row, const std::string& condition) {
  try {
    return evaluateCondition(table, row, condition) ? "true" : "false";
  } catch (const EvaluationError& error) {
    return std::string("error: ") + error.what();
  }
}

std::string programOutcome(const ConditionProgram& program, const std::string& row) {
  std::string error;
  switch (program.evaluate(row, error)) {
    case ConditionResult::kTrue:
      return "true";
    case ConditionResult::kFalse:
      return "false";
    default:
      return "error: " + error;
  }
}

std::string programOutcome(const Table& table, const std::string& row,
                           const std::string& condition) {
  return programOutcome(ConditionProgram(table, condition), row);
}

const Table& abc() {
  static const Table table = makeTable("R", {"a", "b", "c"});
  return table;
}

// Columns named like truth words and like texts that hold them, so that the truth word of an
// inner call can name a column.
const Table& truthNamed() {
  static const Table table = makeTable("W", {"a", "true", "false", "truex", "f(true)", "a"});
  return table;
}

const Table& duplicated() {
  static const Table table = makeTable("D", {"a", "a"});
  return table;
}

struct Case {
  std::string condition;
  std::string row;
  std::string expected;
  const Table* table = &abc();
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << "condition \"" << c.condition << "\", row \"" << c.row << "\"";
}

class ConditionTest : public testing::TestWithParam<Case> {};

TEST_P(ConditionTest, PlainPassAndProgramAgree) {
  const Case& c = GetParam();
  EXPECT_EQ(plainOutcome(*c.table, c.row, c.condition), c.expected);
  EXPECT_EQ(programOutcome(*c.table, c.row, c.condition), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TruthWordsAndComparisons, ConditionTest,
    testing::Values(
        // The worked example, and the row that fails it.
        Case{"AND(EQ(a,b),NOT(LT(b,c)))", "1,1,0", "true"},
        Case{"AND(EQ(a,b),NOT(LT(b,c)))", "1,2,0", "false"},
        // Only the exact word "true" left at the end holds.
        Case{"true", "1,2,3", "true"}, Case{"false", "1,2,3", "false"},
        Case{"TRUE", "1,2,3", "false"}, Case{"a", "true,2,3", "false"}, Case{"", "1,2,3", "false"},
        Case{" true", "1,2,3", "false"}, Case{"EQ(a,b)", "x,x,0", "true"},
        Case{"NEQ(a,b)", "x,x,0", "false"}, Case{"LT(a,b)", "x,x,0", "false"},
        Case{"GT(a,b)", "x,x,0", "false"}, Case{"LTE(a,b)", "x,x,0", "true"},
        Case{"GTE(a,b)", "x,x,0", "true"}, Case{"LT(a,b)", "10,9,0", "true"},  // texts, not numbers
        Case{"GT(c,a)", "z,0,\xE9", "true"}, Case{"EQ(a,b)", "1, 1,0", "false"},
        Case{"NOT(NOT(EQ(a,b)))", "1,1,0", "true"}, Case{"NOT(NOT(EQ(a,b)))", "1,2,0", "false"},
        // Connectives of comparisons, each way their outcomes can fall.
        Case{"OR(EQ(a,b),LT(b,c))", "1,1,0", "true"}, Case{"OR(EQ(a,b),LT(b,c))", "1,2,3", "true"},
        Case{"OR(EQ(a,b),LT(b,c))", "1,2,0", "false"},
        Case{"AND(LT(a,b),EQ(b,c))", "1,2,2", "true"},
        Case{"AND(LT(a,b),EQ(b,c))", "1,2,3", "false"},
        Case{"AND(LT(a,b),EQ(b,c))", "3,2,2", "false"},
        // Comparisons look at their first two pieces only.
        Case{"EQ(a,b,c)", "1,1,2", "true"}));

INSTANTIATE_TEST_SUITE_P(
    ScanQuirks, ConditionTest,
    testing::Values(
        // Connectives and NOT never look up columns.
        Case{"NOT(a)", "false,x,y", "false"}, Case{"AND(a,b)", "true,true,x", "false"},
        Case{"NOT(false)", "1,2,3", "true"}, Case{"NOT(false,q)", "1,2,3", "false"},
        Case{"NOT()", "1,2,3", "false"}, Case{"NOT(NOT(x))", "1,2,3", "true"},
        Case{"AND(true,true,false)", "1,2,3", "true"}, Case{"AND(p,q,r)", "1,2,3", "false"},
        Case{"OR(EQ(a,b),true)", "1,2,0", "true"}, Case{"AND(EQ(a,b),false)", "1,1,0", "false"},
        Case{"AND(EQ(a,b),EQ(a,b),false)", "1,1,0", "true"},
        Case{"AND(EQ(a,b),EQ(a,b),false)", "1,2,0", "false"},
        // Bare parentheses and calls that are no keyword calls stay as text.
        Case{"(EQ(a,a))", "1,2,3", "false"}, Case{"eq(a,b)", "1,1,0", "false"},
        Case{"EQ (a,b)", "1,1,0", "false"}, Case{" EQ(a,b)", "1,1,0", "false"},
        Case{"xEQ(a,b)", "1,1,0", "false"}, Case{"NOT(f(false))", "1,2,3", "false"},
        // Text after ")" joins the truth word.
        Case{"EQ(a,a)x", "1,2,3", "false"}, Case{"NOT(EQ(a,a)EQ(a,a))", "1,2,3", "false"},
        // A comma outside every call starts the text anew.
        Case{"EQ(a,b),true", "1,2,0", "true"}, Case{"true,EQ(a,b)", "1,2,0", "false"},
        Case{"EQ(a,b),x", "1,1,0", "false"}, Case{"true,", "1,2,3", "false"},
        // Calls never closed are discarded; the current token decides.
        Case{"EQ(a,b", "1,1,0", "false"}, Case{"AND(EQ(a,b),true", "1,2,0", "true"},
        Case{"NOT(", "1,2,3", "false"}, Case{"true,AND(", "1,2,3", "false"},
        // Empty pieces vanish, and a rebuilt call falls apart at its commas: "f(a" > "b)".
        Case{"EQ(,a,b)", "1,1,0", "true"}, Case{"GT(f(a,b))", "1,2,3", "true"},
        Case{"AND(,true,,true)", "1,2,3", "true"}));

INSTANTIATE_TEST_SUITE_P(
    LiteralsAndRowValues, ConditionTest,
    testing::Values(
        // A piece that names no column is compared as the text it is.
        Case{"EQ(a,1)", "1,2,3", "true"}, Case{"EQ(a,5)", "1,2,3", "false"},
        Case{"EQ(a ,b)", "x,a ,z", "true"}, Case{"LT(10,9)", "1,2,3", "true"},
        Case{"EQ(g(a),g(a))", "1,2,3", "true"}, Case{"AND(EQ(a,b),EQ(c,5))", "1,1,1", "false"},
        Case{"EQ(EQ(a,b),true)", "1,1,0", "true"}, Case{"EQ(NOT(a),false)", "1,1,0", "true"},
        // Row values are cut at every comma, empty values kept in their places.
        Case{"EQ(c,3)", "1,,3", "true"}, Case{"LT(b,a)", "1,,3", "true"},
        Case{"AND(EQ(a,b),EQ(b,c))", ",,", "true"}, Case{"EQ(a,a)", "", "true"},
        Case{"EQ(c,4)", "1,2,3,4", "false"},
        // Two columns of one name: a comparison reaches the first.
        Case{"EQ(a,2)", "1,2", "false", &duplicated()},
        Case{"EQ(a,1)", "1,2", "true", &duplicated()},
        // The truth word of an inner call, and text built around it, may name a column.
        Case{"EQ(EQ(a,a),x)", "1,x,y,z,w,6", "true", &truthNamed()},
        Case{"EQ(NOT(a),y)", "1,x,y,z,w,6", "true", &truthNamed()},
        Case{"EQ(EQ(a,a)x,z)", "1,x,y,z,w,6", "true", &truthNamed()},
        Case{"EQ(f(EQ(a,a)),w)", "1,x,y,z,w,6", "true", &truthNamed()},
        Case{"EQ(f(NEQ(a,a)),f(false))", "1,x,y,z,w,6", "true", &truthNamed()},
        Case{"NEQ(EQ(a,a),EQ(a,a)x)", "1,x,y,x,w,6", "false", &truthNamed()},
        Case{"EQ(EQ(a,a)x,z)", "1,x,y",
             "error: row \"1,x,y\" of table \"W\" has no value for column \"truex\"",
             &truthNamed()},
        Case{"EQ(f(EQ(a,a)),a)", "1,x,y,z",
             "error: row \"1,x,y,z\" of table \"W\" has no value for column \"f(true)\"",
             &truthNamed()}));

INSTANTIATE_TEST_SUITE_P(
    Errors, ConditionTest,
    testing::Values(
        // A row too short for a column the condition needs.
        Case{"EQ(a,c)", "1,2", "error: row \"1,2\" of table \"R\" has no value for column \"c\""},
        Case{"EQ(c,b)", "1",
             "error: row \"1\" of table \"R\" has no value for column \"c\""},  // left first
        Case{"EQ(b,b)", "", "error: row \"\" of table \"R\" has no value for column \"b\""},
        Case{"EQ(a,x)", "1", "false"},  // no column past the row's end is needed
        // A comparison, AND or OR with fewer than two pieces.
        Case{"EQ(a)", "1,2,3",
             "error: EQ needs two non-empty arguments in the condition \"EQ(a)\""},
        Case{"AND(true)", "1,2,3",
             "error: AND needs two non-empty arguments in the condition \"AND(true)\""},
        Case{"OR()", "1,2,3", "error: OR needs two non-empty arguments in the condition \"OR()\""},
        Case{"GTE(,a)", "1,2,3",
             "error: GTE needs two non-empty arguments in the condition \"GTE(,a)\""},
        Case{"NOT(EQ(a,b),LT(,,))", "1,2,3",
             "error: LT needs two non-empty arguments in the condition \"NOT(EQ(a,b),LT(,,))\""},
        // A ")" with no open call, also after a comma outside every call.
        Case{")", "1,2,3", "error: \")\" closes no open call in the condition \")\""},
        Case{"EQ(a,b))", "1,2,3", "error: \")\" closes no open call in the condition \"EQ(a,b))\""},
        Case{"a,b)", "1,2,3", "error: \")\" closes no open call in the condition \"a,b)\""},
        // Control bytes in a message are shown escaped; a zero byte would cut it short.
        Case{std::string("EQ(a\0\t)", 7), "1\x7F",
             "error: EQ needs two non-empty arguments in the condition \"EQ(a\\x00\\x09)\""},
        Case{"EQ(b,a)", "1\x1B",
             "error: row \"1\\x1B\" of table \"R\" has no value for column \"b\""},
        // The first fault met in the scan wins, even in text that cannot decide the result.
        Case{"AND(EQ(c,c),EQ(a))", "1",
             "error: row \"1\" of table \"R\" has no value for column \"c\""},
        Case{"AND(EQ(a),EQ(c,c))", "1",
             "error: EQ needs two non-empty arguments in the condition \"AND(EQ(a),EQ(c,c))\""},
        Case{"EQ(c,c))", "1", "error: row \"1\" of table \"R\" has no value for column \"c\""},
        Case{"EQ(c,c))", "1,2,3", "error: \")\" closes no open call in the condition \"EQ(c,c))\""},
        Case{"EQ(c,c),true", "1", "error: row \"1\" of table \"R\" has no value for column \"c\""},
        Case{"OR(true,EQ(c,c))", "1",
             "error: row \"1\" of table \"R\" has no value for column \"c\""},
        // An outcome settled early does not spare a later fault.
        Case{"AND(EQ(a,b),EQ(c,c))", "1,2",
             "error: row \"1,2\" of table \"R\" has no value for column \"c\""},
        Case{"OR(EQ(a,a),LT(c,a))", "1,2",
             "error: row \"1,2\" of table \"R\" has no value for column \"c\""}));

TEST(ConditionProgramTest, MalformedConditionsCompileWithoutError) {
  for (const char* condition : {")", "EQ(a)", "AND(,)", "EQ(a,b))", "a,b)"}) {
    EXPECT_NO_THROW(ConditionProgram(abc(), condition)) << condition;
  }
}

TEST(ConditionProgramTest, OneProgramAnswersEachRowOnItsOwn) {
  ConditionProgram program(abc(), "AND(EQ(a,b),LT(b,c))");
  EXPECT_EQ(programOutcome(program, "1,1,2"), "true");
  EXPECT_EQ(programOutcome(program, "1,2,3"), "false");
  EXPECT_EQ(programOutcome(program, "1,1"),
            "error: row \"1,1\" of table \"R\" has no value for column \"c\"");
  EXPECT_EQ(programOutcome(program, "2,2,3"), "true");
}

TEST(ConditionProgramTest, SurvivesBeingMoved) {
  ConditionProgram first(abc(), "EQ(a,b)");
  ConditionProgram second(abc(), "x");
  second = std::move(first);
  ConditionProgram third(std::move(second));
  EXPECT_EQ(programOutcome(third, "q,q,r"), "true");
  EXPECT_EQ(programOutcome(third, "q,p,r"), "false");
}

std::string repeat(std::string_view text, int times) {
  std::string result;
  result.reserve(text.size() * times);
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Conditions nested 100 000 deep: nothing recurses on the depth, and the texts rebuilt on the
// way keep their meaning.
TEST(ConditionDepthTest, DeeplyNestedConditions) {
  constexpr int kDepth = 100000;
  struct DeepCase {
    std::string condition;
    std::string row;
    std::string expected;
  };
  const DeepCase cases[] = {
      {repeat("NOT(", kDepth + 1) + "false" + repeat(")", kDepth + 1), "1,2,3", "true"},
      {repeat("NOT(", kDepth) + "EQ(a,b)" + repeat(")", kDepth), "1,1,3", "true"},
      {repeat("NOT(", kDepth) + "EQ(a,b)" + repeat(")", kDepth), "1,2,3", "false"},
      {repeat("AND(", kDepth) + "EQ(a,b)" + repeat(",true)", kDepth), "1,1,3", "true"},
      {repeat("OR(", kDepth) + "EQ(a,b)" + repeat(",false)", kDepth), "1,2,3", "false"},
      {repeat("(", kDepth) + "EQ(a,a)" + repeat(")", kDepth), "1,2,3", "false"},
      {"LT(" + repeat("(", kDepth) + "a" + repeat(")", kDepth) + ",x)", "1,2,3", "true"},
      {"EQ(" + repeat("f(", kDepth) + "EQ(a,a)" + repeat(")", kDepth) + ",a)", "1,2,3", "false"},
      {repeat("NOT(", kDepth) + "EQ(a,c)" + repeat(")", kDepth), "1,2",
       "error: row \"1,2\" of table \"R\" has no value for column \"c\""},
  };
  for (const DeepCase& c : cases) {
    SCOPED_TRACE(c.condition.substr(0, 40));
    EXPECT_EQ(plainOutcome(abc(), c.row, c.condition), c.expected);
    EXPECT_EQ(programOutcome(abc(), c.row, c.condition), c.expected);
  }
  std::string unmatched = repeat("NOT(", kDepth) + "x" + repeat(")", kDepth + 1);
  std::string message = "error: \")\" closes no open call in the condition \"" + unmatched + "\"";
  EXPECT_TRUE(plainOutcome(abc(), "1,2,3", unmatched) == message);
  EXPECT_TRUE(programOutcome(abc(), "1,2,3", unmatched) == message);
}

// Random conditions, well formed and not, against random rows, short ones and ones with empty
// values included: the program must answer exactly as the plain pass, errors included.
class RandomConditions {
 public:
  // Well formed: no token soup, noise, wrong argument counts, unclosed calls or text after a
  // call, so that most conditions compile to steps that cannot fail on a full row.
  RandomConditions(unsigned seed, bool wellFormed) : random_(seed), wellFormed_(wellFormed) {}

  std::string condition() {
    std::string text;
    switch (wellFormed_ ? 1 : below(4)) {
      case 0:
        text = tokenSoup();
        break;
      default:
        text = expression(0);
        break;
    }
    if (wellFormed_) return text;
    if (below(10) == 0) text = repeat("NOT(", 1 + below(60)) + text + repeat(")", below(62));
    if (below(12) == 0) text += pick(kNoise);
    if (below(12) == 0) text = pick(kNoise) + text;
    return text;
  }

  std::string row(std::size_t columns) {
    std::size_t count = below(4) == 0 ? below(columns + 1) : columns + below(2);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      text += pick(kValues);
    }
    return text;
  }

 private:
  static constexpr std::array<const char*, 9> kKeywords = {"EQ",  "NEQ", "LT", "LTE", "GT",
                                                           "GTE", "AND", "OR", "NOT"};
  static constexpr std::array<const char*, 6> kOtherNames = {"", "f", "eq", "EQ ", " EQ", "xNOT"};
  static constexpr std::array<const char*, 12> kAtoms = {
      "a", "b", "c", "true", "false", "1", "x", "", "a ", "truex", "f(true)", "TRUE"};
  static constexpr std::array<const char*, 6> kNoise = {")", ",", "(", "x", "true,", ",true"};
  static constexpr std::array<const char*, 9> kValues = {"",     "1",     "2",    "10", "x",
                                                         "true", "false", "\xE9", " 1"};
  static constexpr std::array<const char*, 17> kTokens = {"EQ", "NEQ", "LT", "AND",  "OR", "NOT",
                                                          "eq", "f",   "(",  "(",    ",",  ",",
                                                          ")",  ")",   "a",  "true", " "};

  std::size_t below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }
  template <typename List>
  std::string pick(const List& list) {
    return list[below(list.size())];
  }

  std::string expression(int depth) {
    std::size_t choice = depth > 6 ? 3 : below(6);
    if (choice >= 3) {
      std::string atom = pick(kAtoms);
      if (below(8) == 0) atom += pick(kAtoms);
      return atom;
    }
    std::string name = choice == 0 ? pick(kOtherNames) : pick(kKeywords);
    std::size_t arguments = !wellFormed_ && below(8) == 0
                                ? below(4)
                                : (name == "NOT" ? 1 : 1 + (choice != 0 || below(2)));
    std::string text = name + "(";
    for (std::size_t i = 0; i < arguments; ++i) {
      if (i > 0) text += ',';
      text += expression(depth + 1);
    }
    if (wellFormed_ || below(20) != 0) text += ')';
    if (!wellFormed_ && below(5) == 0)
      text += pick(kAtoms);  // "EQ(a,a)x" may give "truex", a column of W
    return text;
  }

  std::string tokenSoup() {
    std::string text;
    for (std::size_t n = below(30); n > 0; --n) text += pick(kTokens);
    return text;
  }

  std::mt19937 random_;
  bool wellFormed_;
};

TEST(ConditionDifferentialTest, ProgramMatchesPlainPassOnRandomInput) {
  const Table tables[] = {makeTable("R", {"a", "b", "c"}),
                          makeTable("W", {"a", "true", "false", "truex", "f(true)", "a"}),
                          makeTable("E", {})};
  for (bool wellFormed : {false, true}) {
    SCOPED_TRACE(wellFormed ? "well formed" : "any");
    RandomConditions random(20240611, wellFormed);
    std::map<std::string, int> seen;  // outcomes by kind, to see the input reaches each
    for (int i = 0; i < 4000; ++i) {
      std::string condition = random.condition();
      for (const Table& table : tables) {
        ConditionProgram program(table, condition);
        for (int r = 0; r < 6; ++r) {
          std::string row = random.row(table.columns.size());
          std::string expected = plainOutcome(table, row, condition);
          ASSERT_EQ(programOutcome(program, row), expected)
              << "table " << table.name << ", condition \"" << condition << "\", row \"" << row
              << "\"";
          ++seen[expected.substr(0, 5)];
        }
      }
    }
    EXPECT_GT(seen["true"], 1000);
    EXPECT_GT(seen["false"], 1000);
    EXPECT_GT(seen["error"], 1000);
  }
}

}  // namespace
