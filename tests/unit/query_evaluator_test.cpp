// The scan of a query text: which operator calls run, in which order, with which argument text,
// and what text is left as the result. A recording stand-in plays the operators.
#include "query/query_evaluator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/evaluation_error.h"

using namespace relalg;

namespace {

struct Call {
  std::string keyword;
  std::string arguments;
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << call.keyword << "(\"" << call.arguments << "\")";
}

// Records every call and answers "tabl_1", "tabl_2", ... in call order, as derived tables are
// named.
class RecordingOperators {
 public:
  std::string operator()(const OperatorCall& call) {
    calls.push_back({std::string(call.keyword()), std::string(call.arguments)});
    return "tabl_" + std::to_string(calls.size());
  }
  std::vector<Call> calls;
};

struct ScanCase {
  std::string query;
  std::vector<Call> calls;
  std::string result;
};

class QueryScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(QueryScanTest, RunsTheCallsAndLeavesTheResult) {
  const ScanCase& c = GetParam();
  RecordingOperators operators;
  std::string result = evaluateQuery(c.query, std::ref(operators));
  EXPECT_EQ(operators.calls, c.calls);
  EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentTexts, QueryScanTest,
    testing::Values(ScanCase{"project(select(R,EQ(a,5)),a)",
                             {{"select", "R,EQ(a,5)"}, {"project", "tabl_1,a"}},
                             "tabl_2"},
                    ScanCase{"union(R, S)", {{"union", "R,S"}}, "tabl_1"},
                    // Only leading spaces go; spaces at the end and inside stay.
                    ScanCase{"union(R ,S )", {{"union", "R ,S "}}, "tabl_1"},
                    ScanCase{"union(R S,  T U )", {{"union", "R S,T U "}}, "tabl_1"},
                    ScanCase{"rename(R,S(x,y))", {{"rename", "R,S(x,y)"}}, "tabl_1"},
                    ScanCase{"select(R, AND(EQ(a, 1), NOT(EQ(b,2))))",
                             {{"select", "R,AND(EQ(a,1),NOT(EQ(b,2)))"}},
                             "tabl_1"},
                    ScanCase{"product(project(R,a),project(S,b))",
                             {{"project", "R,a"}, {"project", "S,b"}, {"product", "tabl_1,tabl_2"}},
                             "tabl_3"},
                    ScanCase{"select(R,EQ(a,project(S,b)))",
                             {{"project", "S,b"}, {"select", "R,EQ(a,tabl_1)"}},
                             "tabl_2"},
                    ScanCase{"union(project(R,a),project(S,a))",
                             {{"project", "R,a"}, {"project", "S,a"}, {"union", "tabl_1,tabl_2"}},
                             "tabl_3"},
                    ScanCase{"minus(R,S)", {{"minus", "R,S"}}, "tabl_1"},
                    // Spaces before a keyword go at its "(".
                    ScanCase{"  union(R,S)", {{"union", "R,S"}}, "tabl_1"},
                    // The argument text of a non-operator call keeps text after an inner call.
                    ScanCase{"union(f(a)b,S)", {{"union", "f(a)b,S"}}, "tabl_1"}));

INSTANTIATE_TEST_SUITE_P(
    Results, QueryScanTest,
    testing::Values(
        ScanCase{"", {}, ""}, ScanCase{"R", {}, "R"}, ScanCase{"  R", {}, "  R"},
        ScanCase{"R  ", {}, "R  "}, ScanCase{"union", {}, "union"},
        // Text after ")" is appended to the returned name.
        ScanCase{"union(R,S) ", {{"union", "R,S"}}, "tabl_1 "},
        ScanCase{"union(R,S)T", {{"union", "R,S"}}, "tabl_1T"},
        // A comma outside every call starts the result afresh; calls before it have run.
        ScanCase{"R,S", {}, "S"}, ScanCase{"union(R,S),T", {{"union", "R,S"}}, "T"},
        ScanCase{"R, S", {}, " S"},
        // Calls that are not operators come back as normalised text.
        ScanCase{"f(x, y)", {}, "f(x,y)"}, ScanCase{"f(a)b", {}, "f(a)b"},
        ScanCase{"f(g( x),  h(y ))", {}, "f(g(x),h(y ))"},
        // A keyword counts only in exact case and directly before "(".
        ScanCase{"union (R,S)", {}, "union (R,S)"}, ScanCase{"Union(R,S)", {}, "Union(R,S)"},
        ScanCase{"products(R,S)", {}, "products(R,S)"},
        ScanCase{"\tunion(R,S)", {}, "\tunion(R,S)"},
        // Unclosed calls are dropped at the end without running.
        ScanCase{"project(R,a", {}, "a"},
        ScanCase{"union(R,project(S,a)", {{"project", "S,a"}}, "tabl_1"},
        ScanCase{"f(union(R,S)", {{"union", "R,S"}}, "tabl_1"}));

// Empty or all-space tokens at "(", "," and ")" are carried on as the empty text.
INSTANTIATE_TEST_SUITE_P(
    EmptyTokens, QueryScanTest,
    testing::Values(ScanCase{"select(R,)", {{"select", "R,"}}, "tabl_1"},
                    ScanCase{"select(R,  )", {{"select", "R,"}}, "tabl_1"},
                    ScanCase{"union(,S)", {{"union", ",S"}}, "tabl_1"},
                    ScanCase{"union( ,S)", {{"union", ",S"}}, "tabl_1"},
                    ScanCase{"project()", {{"project", ""}}, "tabl_1"},
                    ScanCase{"union(R,S,)", {{"union", "R,S,"}}, "tabl_1"},
                    ScanCase{"f()", {}, "f()"}, ScanCase{"f(a,(b))", {}, "f(a,(b))"},
                    ScanCase{"(R", {}, "R"}, ScanCase{"(R)", {}, "(R)"}, ScanCase{",R", {}, "R"},
                    ScanCase{"R,", {}, ""},
                    ScanCase{"select(R,EQ(a,))", {{"select", "R,EQ(a,)"}}, "tabl_1"}));

TEST(QueryScanTest, DeepNestingIsRebuiltWhole) {
  std::string query, expected;
  for (int i = 0; i < 2000; ++i) query += "f( ";
  query += "x";
  for (int i = 0; i < 2000; ++i) query += ")";
  for (int i = 0; i < 2000; ++i) expected += "f(";
  expected += "x" + std::string(2000, ')');
  RecordingOperators operators;
  EXPECT_EQ(evaluateQuery(query, std::ref(operators)), expected);
  EXPECT_TRUE(operators.calls.empty());
}

struct StrayCloseCase {
  std::string query;
  std::size_t position;          // of the ")" that closes nothing
  std::vector<Call> callsFirst;  // the calls that ran before it
};

class StrayCloseTest : public testing::TestWithParam<StrayCloseCase> {};

TEST_P(StrayCloseTest, IsAnErrorAtThatByte) {
  const StrayCloseCase& c = GetParam();
  RecordingOperators operators;
  try {
    std::string result = evaluateQuery(c.query, std::ref(operators));
    ADD_FAILURE() << "no error; the result was \"" << result << "\"";
  } catch (const EvaluationError& error) {
    EXPECT_EQ(error.position, c.position);
    EXPECT_NE(std::string(error.what()).find(")"), std::string::npos) << error.what();
  }
  EXPECT_EQ(operators.calls, c.callsFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, StrayCloseTest,
    testing::Values(StrayCloseCase{")", 0, {}}, StrayCloseCase{"R)", 1, {}},
                    StrayCloseCase{"R,S)", 3, {}}, StrayCloseCase{"f(a))", 4, {}},
                    StrayCloseCase{"union(R,S))", 10, {{"union", "R,S"}}},
                    StrayCloseCase{"union(R,S),T),union(R,S)", 12, {{"union", "R,S"}}}));

TEST(OperatorErrorTest, IsPlacedAtTheKeywordOfTheFailingCall) {
  struct Case {
    std::string query;
    std::size_t position;
  };
  for (const Case& c : std::vector<Case>{{"union(R,S)", 0},
                                         {"  union(R,S)", 2},
                                         {"product(R, union(S,T))", 11},
                                         {"f(x,union(S,T))", 4}}) {
    auto failingUnion = [](const OperatorCall& call) -> std::string {
      if (call.keyword() == "union") throw EvaluationError("union failed");
      return "tabl_1";
    };
    try {
      evaluateQuery(c.query, failingUnion);
      ADD_FAILURE() << c.query << ": no error";
    } catch (const EvaluationError& error) {
      EXPECT_EQ(error.position, c.position) << c.query;
      EXPECT_STREQ(error.what(), "union failed");
    }
  }
}

TEST(OperatorErrorTest, KeepsAPositionTheOperatorGave) {
  auto failing = [](const OperatorCall&) -> std::string { throw EvaluationError("placed", 7); };
  try {
    evaluateQuery("select(R,EQ(a,b))", failing);
    ADD_FAILURE() << "no error";
  } catch (const EvaluationError& error) {
    EXPECT_EQ(error.position, 7u);
  }
}

// What a watch hears of a scan, as text: "before KEYWORD(ARGUMENTS)@KEYWORD_AT-CLOSE_AT",
// "after ... =RESULT", "other NAME@AT/PLACE", "unclosed NAME@AT".
struct WatchCase {
  std::string query;
  std::vector<std::string> events;
};

class QueryWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(QueryWatchTest, HearsEveryCallInScanOrder) {
  const WatchCase& c = GetParam();
  std::vector<std::string> events;
  auto call = [](const OperatorCall& seen) {
    return std::string(seen.keyword()) + "(" + std::string(seen.arguments) + ")@" +
           std::to_string(seen.keywordPosition) + "-" + std::to_string(seen.closePosition);
  };
  QueryWatch watch;
  watch.beforeCall = [&](const OperatorCall& seen) { events.push_back("before " + call(seen)); };
  watch.afterCall = [&](const OperatorCall& seen, std::string_view result) {
    events.push_back("after " + call(seen) + "=" + std::string(result));
  };
  watch.otherCall = [&](const TextCall& other, std::string_view name) {
    const char* places[] = {"table", "condition", "rename"};
    events.push_back("other " + std::string(name) + "@" + std::to_string(other.position) + "/" +
                     places[static_cast<int>(other.place)]);
  };
  watch.unclosedCall = [&](const UnclosedCall& unclosed, std::string_view name) {
    events.push_back("unclosed " + std::string(name) + "@" + std::to_string(unclosed.position));
  };
  RecordingOperators operators;
  evaluateQuery(c.query, std::ref(operators), &watch);
  EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryWatchTest,
    testing::Values(
        WatchCase{"project(select(R, EQ(a,b)),a)",
                  {"other EQ@18/condition", "before select(R,EQ(a,b))@8-25",
                   "after select(R,EQ(a,b))@8-25=tabl_1", "before project(tabl_1,a)@0-28",
                   "after project(tabl_1,a)@0-28=tabl_2"}},
        // Where a table belongs: outside every call, any argument of an operator but the
        // condition of a select and the new name of a rename, and the first argument of those.
        WatchCase{"selct(R,true)", {"other selct@0/table"}},
        WatchCase{
            "project( selet(R,f(x)),a)",
            {"other f@17/table", "other selet@9/table", "before project(selet(R,f(x)),a)@0-24",
             "after project(selet(R,f(x)),a)@0-24=tabl_1"}},
        WatchCase{"rename(g(R),S(x))",
                  {"other g@7/table", "other S@12/rename", "before rename(g(R),S(x))@0-16",
                   "after rename(g(R),S(x))@0-16=tabl_1"}},
        WatchCase{"select (R,true)", {"other select @0/table"}},
        // Calls never closed, outermost first; the inner call that closed still ran.
        WatchCase{
            "union(R,project(S,a)",
            {"before project(S,a)@8-19", "after project(S,a)@8-19=tabl_1", "unclosed union@0"}},
        WatchCase{"f(g(x", {"unclosed f@0", "unclosed g@2"}}));

TEST(QueryWatchTest, MayChangeTheErrorThatLeavesTheScan) {
  QueryWatch watch;
  watch.explainError = [](EvaluationError& error) {
    error = EvaluationError(std::string("explained: ") + error.what(), error.position + 1);
  };
  auto failingUnion = [](const OperatorCall&) -> std::string {
    throw EvaluationError("union failed");
  };
  for (const auto& [query, message, position] :
       std::vector<std::tuple<std::string, std::string, std::size_t>>{
           {"x,union(R,S)", "explained: union failed", 3},
           {"R)", "explained: \")\" closes no open call", 2}}) {
    try {
      evaluateQuery(query, failingUnion, &watch);
      ADD_FAILURE() << query << ": no error";
    } catch (const EvaluationError& error) {
      EXPECT_EQ(error.what(), message);
      EXPECT_EQ(error.position, position);
    }
  }
}

// The tree the scan leaves: each call's argument text as text pieces, with where each byte
// stands in the query, and the results of inner calls.
TEST(QueryTreeTest, HoldsEachCallsArgumentsAsPieces) {
  auto describe = [](const PieceList& pieces) {
    std::string out;
    for (const ArgumentPiece& piece : pieces) {
      if (piece.call != ArgumentPiece::kText) {
        out += '[';
        out += std::to_string(piece.call);
        out += ']';
        continue;
      }
      out += '"';
      out += piece.text;
      out += "\"@";
      for (std::size_t position : piece.positions) {
        out += std::to_string(position);
        out += '.';
      }
    }
    return out;
  };
  QueryTree tree = parseQuery("select(R, EQ(a,project( S,b)))x");
  ASSERT_EQ(tree.calls.size(), 2u);
  EXPECT_EQ(tree.calls[0].info->keyword, "project");
  EXPECT_EQ(describe(tree.calls[0].arguments), "\"S,b\"@24.25.26.");
  EXPECT_EQ(tree.calls[1].info->keyword, "select");
  EXPECT_EQ(describe(tree.calls[1].arguments), "\"R,EQ(a,\"@7.8.10.11.12.13.14.[0]\")\"@28.");
  EXPECT_EQ(describe(tree.result), "[1]\"x\"@30.");
  ASSERT_EQ(tree.textCalls.size(), 1u);
  EXPECT_EQ(tree.textCalls[0].callsBefore, 1u);

  // A byte of a result stands at its call's keyword.
  auto results = [](std::size_t call) -> std::string_view { return call == 0 ? "tabl_1" : "?"; };
  EXPECT_EQ(textOf(tree.calls[1].arguments, results), "R,EQ(a,tabl_1)");
  EXPECT_EQ(queryPosition(tree, tree.calls[1].arguments, results, 3), 11u);
  EXPECT_EQ(queryPosition(tree, tree.calls[1].arguments, results, 9), 15u);
  EXPECT_EQ(queryPosition(tree, tree.calls[1].arguments, results, 13), 28u);
  EXPECT_EQ(queryPosition(tree, tree.calls[1].arguments, results, 14), std::string_view::npos);
}

// A call that is no operator call: where its name, "(" and ")" stand, and its arguments when no
// call opens inside it.
TEST(QueryTreeTest, HoldsWhereEachTextCallStands) {
  QueryTree tree = parseQuery("f( a, b)g(x(y),project(R,c))");
  ASSERT_EQ(tree.textCalls.size(), 3u);
  auto noResults = [](std::size_t) -> std::string_view { return "?"; };
  struct Expected {
    std::string name;
    std::size_t position, open, close;
    std::optional<std::string> arguments;
  };
  std::vector<Expected> expected = {
      {"f", 0, 1, 7, "a,b"}, {"x", 10, 11, 13, "y"}, {"f(a,b)g", 0, 9, 27, std::nullopt}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TextCall& call = tree.textCalls[i];
    EXPECT_EQ(textOf(call.name, noResults), expected[i].name);
    EXPECT_EQ(call.position, expected[i].position) << i;
    EXPECT_EQ(call.openPosition, expected[i].open) << i;
    EXPECT_EQ(call.closePosition, expected[i].close) << i;
    std::optional<std::string> arguments;
    if (call.plainArguments) arguments = textOf(*call.plainArguments, noResults);
    EXPECT_EQ(arguments, expected[i].arguments) << i;
  }
}

// A call's name made of a result and text is a keyword only once the result is known: it is
// refused where it stands, after the calls before it ran.
TEST(QueryTreeTest, RefusesACallNamedWithAResult) {
  std::vector<std::string> ran;
  auto operators = [&](const OperatorCall& call) -> std::string {
    ran.push_back(std::string(call.keyword()) + "(" + std::string(call.arguments) + ")");
    return call.keyword() == "rename" ? "un" : "tabl_1";
  };
  try {
    evaluateQuery("rename(R,un(x))ion(R,S)", operators);
    ADD_FAILURE() << "no error";
  } catch (const EvaluationError& error) {
    EXPECT_EQ(error.position, 0u);
    EXPECT_NE(std::string(error.what()).find("\"union(\""), std::string::npos) << error.what();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"rename(R,un(x))"}));
  // Any other name so made stays text.
  ran.clear();
  EXPECT_EQ(evaluateQuery("rename(R,un(x))it(R,S)", operators), "unit(R,S)");
}

TEST(OperatorNameTest, OnlyTheKeywordsInExactCase) {
  for (const char* name :
       {"union", "minus", "intersect", "join", "product", "project", "rename", "select"})
    EXPECT_TRUE(isOperatorName(name)) << name;
  for (const char* name : {"", "Union", "SELECT", "select ", " select", "products", "selec", "EQ",
                           "AND", "union(", "tabl_1", "Join", "joins", "intersection"})
    EXPECT_FALSE(isOperatorName(name)) << name;
}

}  // namespace
