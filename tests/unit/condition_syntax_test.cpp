// Reading a condition into its tree: which calls are keyword calls, how arguments, pieces and the
// text left at the end fall, and where each node stands in the text.
#include "condition/condition_syntax.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

using namespace relalg;

namespace {

// The tree in a short form: a keyword call as EQ[...], any other call as "name"[...], arguments
// separated by "|", a text as 'text'. A call never closed lacks its "]". The parts of the
// condition between commas outside every call are separated by " ; ", and a ")" that closes no
// call shows as " !)" where reading stopped.
class TreeWriter {
 public:
  explicit TreeWriter(const ConditionSyntax& syntax) : syntax_(syntax) {}

  std::string write() {
    std::string out;
    for (std::size_t part : children(0)) {
      if (part != 1) out += " ; ";
      out += argument(part);
    }
    if (syntax_.strayClose() != std::string_view::npos) out += " !)";
    return out;
  }

 private:
  std::vector<std::size_t> children(std::size_t index) const {
    std::vector<std::size_t> result;
    for (std::size_t child = index + 1; child < syntax_.node(index).subtreeEnd;
         child = syntax_.node(child).subtreeEnd)
      result.push_back(child);
    return result;
  }

  std::string argument(std::size_t index) const {
    std::string out;
    for (std::size_t child : children(index)) {
      const SyntaxNode& node = syntax_.node(child);
      switch (node.kind) {
        case SyntaxKind::kText:
          out.append("'").append(syntax_.bytes(node)).append("'");
          break;
        case SyntaxKind::kKeywordCall:
          out.append(keywordText(node.keyword)).append(call(child));
          break;
        default:
          out.append("\"").append(syntax_.name(node)).append("\"").append(call(child));
          break;
      }
    }
    return out;
  }

  std::string call(std::size_t index) const {
    std::string out = "[";
    for (std::size_t child : children(index)) {
      if (child != index + 1) out += "|";
      out += argument(child);
    }
    if (syntax_.node(index).closed) out += "]";
    return out;
  }

  const ConditionSyntax& syntax_;
};

// A stretch with each keyword call in it as <EQ>, <NOT>, ...
std::string shown(const ConditionSyntax& syntax, SyntaxStretch stretch) {
  std::string out;
  syntax.forEachPart(
      stretch,
      [&](std::size_t begin, std::size_t end) { out += syntax.text().substr(begin, end - begin); },
      [&](std::size_t call) {
        out.append("<").append(keywordText(syntax.node(call).keyword)).append(">");
      });
  return out;
}

struct TreeCase {
  std::string condition;
  std::string tree;
};

std::ostream& operator<<(std::ostream& out, const TreeCase& c) {
  return out << "condition \"" << c.condition << "\"";
}

class ConditionSyntaxTreeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(ConditionSyntaxTreeTest, ReadsTheTree) {
  const TreeCase& c = GetParam();
  ConditionSyntax syntax(c.condition);
  EXPECT_EQ(TreeWriter(syntax).write(), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, ConditionSyntaxTreeTest,
    testing::Values(TreeCase{"AND(EQ(a,b),NOT(LT(b,c)))", "AND[EQ['a'|'b']|NOT[LT['b'|'c']]]"},
                    TreeCase{"OR(NEQ(a,b),AND(GT(a,b),LTE(GTE(a,b),b)))",
                             "OR[NEQ['a'|'b']|AND[GT['a'|'b']|LTE[GTE['a'|'b']|'b']]]"},
                    TreeCase{"true", "'true'"}, TreeCase{"", ""},
                    // Spaces are text like any other byte; nothing is trimmed.
                    TreeCase{"EQ(a ,b)", "EQ['a '|'b']"}, TreeCase{"f(x, y)", "\"f\"['x'|' y']"},
                    TreeCase{"EQ(f(a,b),c)", "EQ[\"f\"['a'|'b']|'c']"}));

INSTANTIATE_TEST_SUITE_P(KeywordsOnlyWhereExact, ConditionSyntaxTreeTest,
                         testing::Values(TreeCase{"eq(a,b)", "\"eq\"['a'|'b']"},
                                         TreeCase{"EQ (a,b)", "\"EQ \"['a'|'b']"},
                                         TreeCase{" EQ(a,b)", "\" EQ\"['a'|'b']"},
                                         TreeCase{"xEQ(a,b)", "\"xEQ\"['a'|'b']"},
                                         TreeCase{"NOTX(a)", "\"NOTX\"['a']"},
                                         TreeCase{"(EQ(a,a))", "\"\"[EQ['a'|'a']]"},
                                         // After a call's ")" the text goes on from the call's, so
                                         // a name there is never just a keyword.
                                         TreeCase{"EQ(a,a)EQ(b,b)", "EQ['a'|'a']\"EQ\"['b'|'b']"},
                                         TreeCase{"f(x)EQ(a,b)", "\"f\"['x']\"EQ\"['a'|'b']"},
                                         TreeCase{"EQ(a,a)x", "EQ['a'|'a']'x'"},
                                         // After "(" and "," a keyword may start again.
                                         TreeCase{"f(x,EQ(a,b))", "\"f\"['x'|EQ['a'|'b']]"},
                                         TreeCase{"x,EQ(a,b)", "'x' ; EQ['a'|'b']"}));

INSTANTIATE_TEST_SUITE_P(
    Malformed, ConditionSyntaxTreeTest,
    testing::Values(
        // Empty arguments are kept in their places.
        TreeCase{"EQ(,a,b)", "EQ[|'a'|'b']"}, TreeCase{"OR()", "OR[]"},
        TreeCase{"EQ(a)", "EQ['a']"},
        // Commas outside every call.
        TreeCase{"EQ(a,b),true", "EQ['a'|'b'] ; 'true'"}, TreeCase{",", " ; "},
        TreeCase{"true,", "'true' ; "},
        // Calls never closed.
        TreeCase{"EQ(a,b", "EQ['a'|'b'"}, TreeCase{"AND(EQ(a,b),true", "AND[EQ['a'|'b']|'true'"},
        TreeCase{"NOT(", "NOT["}, TreeCase{"a(b(c", "\"a\"[\"b\"['c'"},
        TreeCase{"NOT(x),EQ(a", "NOT['x'] ; EQ['a'"},
        // A ")" that closes no call stops the reading.
        TreeCase{")", " !)"}, TreeCase{"EQ(a,b))", "EQ['a'|'b'] !)"},
        TreeCase{"a,b)", "'a' ; 'b' !)"}, TreeCase{"EQ(a,b)),EQ(c,d)", "EQ['a'|'b'] !)"},
        // The special bytes are only "(", "," and ")"; a zero byte is text.
        TreeCase{std::string("EQ(\0,b)", 7), std::string("EQ['\0'|'b']", 11)}));

struct PositionCase {
  std::string condition;
  // Of each call in text order: where its name begins, its "(", and the end (past its ")").
  std::vector<std::vector<std::size_t>> calls;
  std::size_t strayClose;
};

TEST(ConditionSyntaxTest, KeepsTheByteOffsetsOfCallsForCarets) {
  const PositionCase cases[] = {
      {"AND(EQ(a,b),x)", {{0, 3, 14}, {4, 6, 11}}, std::string_view::npos},
      {"f(x)EQ(a,b)", {{0, 1, 4}, {4, 6, 11}}, std::string_view::npos},
      {" EQ (a,b", {{0, 4, 8}}, std::string_view::npos},
      {"x,NOT(y))z", {{2, 5, 8}}, 8},
  };
  for (const PositionCase& c : cases) {
    ConditionSyntax syntax(c.condition);
    std::vector<std::vector<std::size_t>> calls;
    for (const SyntaxNode& node : syntax.nodes())
      if (node.kind == SyntaxKind::kKeywordCall || node.kind == SyntaxKind::kOtherCall)
        calls.push_back({node.begin, node.open, node.end});
    EXPECT_EQ(calls, c.calls) << c.condition;
    EXPECT_EQ(syntax.strayClose(), c.strayClose) << c.condition;
  }
}

struct PiecesCase {
  std::string condition;
  std::vector<std::string> pieces;  // of the first keyword call in the text
};

std::ostream& operator<<(std::ostream& out, const PiecesCase& c) {
  return out << "condition \"" << c.condition << "\"";
}

class ConditionSyntaxPiecesTest : public testing::TestWithParam<PiecesCase> {};

TEST_P(ConditionSyntaxPiecesTest, CutsTheArgumentTextAtEveryCommaOutsideInnerKeywordCalls) {
  const PiecesCase& c = GetParam();
  ConditionSyntax syntax(c.condition);
  std::size_t call = 0;
  while (syntax.node(call).kind != SyntaxKind::kKeywordCall) ++call;
  std::vector<std::string> pieces;
  for (SyntaxStretch piece : syntax.pieces(call)) pieces.push_back(shown(syntax, piece));
  EXPECT_EQ(pieces, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionSyntaxPiecesTest,
    testing::Values(PiecesCase{"EQ(a,b)", {"a", "b"}},
                    // Empty pieces stay in their places.
                    PiecesCase{"EQ(,a,b)", {"", "a", "b"}}, PiecesCase{"OR()", {""}},
                    PiecesCase{"NOT(EQ(a,b),)", {"<EQ>", ""}},
                    // A call that is no keyword call falls apart at its commas.
                    PiecesCase{"EQ(f(a,b),c)", {"f(a", "b)", "c"}},
                    PiecesCase{"AND(f(EQ(a,b)),g(x,y))", {"f(<EQ>)", "g(x", "y)"}},
                    // An inner keyword call keeps its commas, and text may surround it.
                    PiecesCase{"AND(EQ(a,b)x,NOT(c))", {"<EQ>x", "<NOT>"}},
                    PiecesCase{"EQ(x(EQ(a,b),c),d)", {"x(<EQ>", "c)", "d"}}));

struct ResultCase {
  std::string condition;
  std::string result;
  bool unclosed;
};

TEST(ConditionSyntaxTest, TellsWhichTextIsLeftAtTheEnd) {
  const ResultCase cases[] = {
      {"EQ(a,b)", "<EQ>", false},
      {"EQ(a,b)x", "<EQ>x", false},
      {"f(EQ(a,b),y)", "f(<EQ>,y)", false},
      {"EQ(a,b),x", "x", false},
      {"EQ(a,b),", "", false},
      {"AND(EQ(a,b),true", "true", true},
      {"f(EQ(a,b", "b", true},
      {"NOT(", "", true},
      {"x,NOT(EQ(a,b)y", "<EQ>y", true},
  };
  for (const ResultCase& c : cases) {
    ConditionSyntax syntax(c.condition);
    const SyntaxNode& result = syntax.node(syntax.resultArgument());
    EXPECT_EQ(result.kind, SyntaxKind::kArgument) << c.condition;
    EXPECT_EQ(shown(syntax, syntax.stretch(result)), c.result) << c.condition;
    EXPECT_EQ(syntax.hasUnclosedCall(), c.unclosed) << c.condition;
  }
}

TEST(ConditionSyntaxTest, WalksKeywordCallsInTheOrderTheirCloseIsRead) {
  struct WalkCase {
    std::string condition;
    std::string order;
  };
  const WalkCase cases[] = {
      {"AND(EQ(a,b),NOT(LT(b,c)))", "EQ LT NOT AND"},
      {"OR(f(GT(a,b)),NEQ(a,b)),EQ(a,b)", "GT NEQ OR EQ"},
      // Calls never closed leave at the end, innermost first, after those closed in them.
      {"AND(NOT(EQ(a,b),LT(a,b", "EQ LT? NOT? AND?"},
  };
  for (const WalkCase& c : cases) {
    ConditionSyntax syntax(c.condition);
    std::string order;
    syntax.walk([](std::size_t) {},
                [&](std::size_t index) {
                  const SyntaxNode& node = syntax.node(index);
                  if (node.kind != SyntaxKind::kKeywordCall) return;
                  if (!order.empty()) order += " ";
                  order += std::string(keywordText(node.keyword)) + (node.closed ? "" : "?");
                });
    EXPECT_EQ(order, c.order) << c.condition;
  }
}

}  // namespace
