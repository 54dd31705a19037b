// A call's argument text read once: what each operator's entry reads as its tables, new name,
// columns and condition, and a condition's tree made once and shared.
#include "operators/call_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "operators/operator_table.h"

using namespace relalg;

namespace {

// Fields are filled by position in the case list below, so their order matters. An empty `newName`
// or `condition` states that the call must read none, not that the test skips it.
struct ReadingCase {
  std::string keyword;
  std::string text;
  std::vector<std::string> sources;
  std::vector<std::string> columns;
  std::optional<std::string> newName;
  std::optional<std::string> condition;
  std::vector<std::string> ignored;
};

// Turns ranges into the text they cover, so that cases compare by content and not by offset.
// Ranges mean something only together with the `CallArguments` they were read from.
std::vector<std::string> texts(const CallArguments& arguments,
                               const std::vector<TextRange>& ranges) {
  std::vector<std::string> out;
  for (TextRange range : ranges) out.emplace_back(arguments.in(range));
  return out;
}

class CallArgumentsTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(CallArgumentsTest, ReadsAsTheOperatorsEntrySays) {
  const ReadingCase& c = GetParam();
  const OperatorInfo* info = findOperator(c.keyword);
  // Stops here on an unknown keyword, since `info` is dereferenced next.
  ASSERT_NE(info, nullptr);
  CallArguments arguments(info->form, c.text);
  const ArgumentReading& reading = arguments.reading();
  EXPECT_EQ(texts(arguments, reading.sources), c.sources);
  EXPECT_EQ(texts(arguments, reading.columns), c.columns);
  EXPECT_EQ(texts(arguments, reading.ignored), c.ignored);
  // Presence must agree first: the check below dereferences `reading.newName` whenever the case
  // names one.
  ASSERT_EQ(reading.newName.has_value(), c.newName.has_value());
  if (c.newName) {
    EXPECT_EQ(arguments.in(*reading.newName), *c.newName);
  }
  const ConditionSyntax* condition = arguments.condition();
  // A null pointer is how a call without a condition answers.
  ASSERT_EQ(condition != nullptr, c.condition.has_value());
  if (condition == nullptr) return;
  EXPECT_EQ(condition->text(), *c.condition);
  // The tree is made once and then shared by whoever asks.
  EXPECT_EQ(arguments.condition(), condition);
}

// "join" takes two sources and reports C and D as ignored. "rename" on "T,N", without parentheses,
// yields neither a new name nor columns. "select" on "T" alone reads T twice, as source and as
// condition.
INSTANTIATE_TEST_SUITE_P(
    Forms, CallArgumentsTest,
    testing::Values(ReadingCase{"union", "A,B", {"A", "B"}, {}, {}, {}, {}},
                    ReadingCase{"join", "A,B,C,D", {"A", "B"}, {}, {}, {}, {"C", "D"}},
                    ReadingCase{"product", "A", {"A"}, {}, {}, {}, {}},
                    // Empty pieces are dropped, as the operators split.
                    ReadingCase{"project", "T,a,,b", {"T"}, {"a", "b"}, {}, {}, {}},
                    ReadingCase{"rename", "T,N(x,y)", {"T"}, {"x", "y"}, "N", {}, {}},
                    ReadingCase{"rename", "T,N", {"T"}, {}, {}, {}, {}},
                    ReadingCase{
                        "select", "T,AND(EQ(a,1),true)", {"T"}, {}, {}, "AND(EQ(a,1),true)", {}},
                    ReadingCase{"select", "T", {"T"}, {}, {}, "T", {}}));

}  // namespace
