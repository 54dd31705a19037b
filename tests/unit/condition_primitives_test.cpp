// The nine condition primitives on texts: text order for the comparisons, exact truth words for
// the connectives.
#include "condition/condition_primitives.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

using namespace relalg;

namespace {

// How the left text sorts against the right one in text order.
enum class Order { kBefore, kEqual, kAfter };

// The texts are owned strings, not C strings, so a case can hold a zero byte and keep its full
// length. `order` is stated for left against right as written; the test derives the swapped order
// itself.
struct OrderCase {
  std::string left;
  std::string right;
  Order order;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case; without it the struct would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
  return out << "\"" << c.left << "\" and \"" << c.right << "\"";
}

class TextOrderTest : public testing::TestWithParam<OrderCase> {};

// Each pair is checked by all six comparisons, and swapped, so one table covers them all.
TEST_P(TextOrderTest, ComparisonsFollowTextOrder) {
  const OrderCase& c = GetParam();
  for (bool swapped : {false, true}) {
    // Both branches are strings inside the parameter, so the conditional yields a reference and no
    // copy. The views stay valid for the whole pass; a temporary string here would leave them
    // dangling.
    std::string_view left = swapped ? c.right : c.left;
    std::string_view right = swapped ? c.left : c.right;
    Order order = c.order;
    // Equality is its own mirror and must skip the flip, which would turn kEqual into kBefore. For
    // "10" and "9", kBefore becomes kAfter in the second pass, so evalGT("9", "10") must give
    // kTrue.
    if (swapped && order != Order::kEqual)
      order = order == Order::kBefore ? Order::kAfter : Order::kBefore;
    auto word = [](bool holds) { return holds ? kTrue : kFalse; };
    // The printed parameter shows the pair only as the table has it, so the trace names the
    // operands as this pass hands them over.
    SCOPED_TRACE(testing::Message() << "left \"" << left << "\", right \"" << right << "\"");
    EXPECT_EQ(evalEQ(left, right), word(order == Order::kEqual));
    EXPECT_EQ(evalNEQ(left, right), word(order != Order::kEqual));
    EXPECT_EQ(evalLT(left, right), word(order == Order::kBefore));
    // The inclusive comparisons are expected as the negation of the opposite strict order. With
    // kEqual, EQ, LTE and GTE must hold while NEQ, LT and GT must not.
    EXPECT_EQ(evalLTE(left, right), word(order != Order::kAfter));
    EXPECT_EQ(evalGT(left, right), word(order == Order::kAfter));
    EXPECT_EQ(evalGTE(left, right), word(order != Order::kBefore));
  }
}

// The cases with a zero byte pass an explicit length, because a string built from the bare literal
// would end at that byte: "a\0b" and "a\0c" would both become "a" and compare equal.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TextOrderTest,
    testing::Values(OrderCase{"abc", "abc", Order::kEqual}, OrderCase{"", "", Order::kEqual},
                    OrderCase{"abc", "abc ", Order::kBefore},  // a proper prefix first
                    OrderCase{"ab", "abc", Order::kBefore}, OrderCase{"b", "abc", Order::kAfter},
                    OrderCase{"", "x", Order::kBefore},
                    OrderCase{"10", "9", Order::kBefore},  // texts, not numbers
                    OrderCase{"5", "05", Order::kAfter}, OrderCase{"Z", "a", Order::kBefore},
                    OrderCase{"a", "A", Order::kAfter}, OrderCase{" 1", "1", Order::kBefore},
                    // Bytes from 0x80 up are unsigned: after every byte below 0x80.
                    OrderCase{"z", "\xE9t\xE9", Order::kBefore},
                    OrderCase{"\x7F", "\x80", Order::kBefore},
                    OrderCase{"\xFF", "\x01", Order::kAfter},
                    OrderCase{"a\xC3\xA9", "a\xC3\xA8", Order::kAfter},
                    OrderCase{std::string("a\0b", 3), std::string("a\0c", 3), Order::kBefore},
                    OrderCase{std::string("a", 1), std::string("a\0", 2), Order::kBefore}));

// One expected word per connective is enough for both operand orders, so a row must hold with its
// operands exchanged.
struct ConnectiveCase {
  std::string first;
  std::string second;
  std::string_view andWord;
  std::string_view orWord;
};

std::ostream& operator<<(std::ostream& out, const ConnectiveCase& c) {
  return out << "\"" << c.first << "\" and \"" << c.second << "\"";
}

class ConnectiveTest : public testing::TestWithParam<ConnectiveCase> {};

TEST_P(ConnectiveTest, OnlyTheExactWordTrueCounts) {
  const ConnectiveCase& c = GetParam();
  // The order of the operands never matters.
  EXPECT_EQ(evalAND(c.first, c.second), c.andWord);
  EXPECT_EQ(evalAND(c.second, c.first), c.andWord);
  EXPECT_EQ(evalOR(c.first, c.second), c.orWord);
  EXPECT_EQ(evalOR(c.second, c.first), c.orWord);
}

// The near misses each rule out a looser match: "true " and " true" trimming, "TRUE" ignoring
// case, "truex" a prefix test. They are paired with each other because a real "true" beside them
// would make OR give kTrue anyway.
INSTANTIATE_TEST_SUITE_P(Pairs, ConnectiveTest,
                         testing::Values(ConnectiveCase{"true", "true", kTrue, kTrue},
                                         ConnectiveCase{"true", "false", kFalse, kTrue},
                                         ConnectiveCase{"false", "false", kFalse, kFalse},
                                         ConnectiveCase{"true", "True", kFalse, kTrue},
                                         ConnectiveCase{"true", "1", kFalse, kTrue},
                                         ConnectiveCase{"true", "", kFalse, kTrue},
                                         ConnectiveCase{"true ", " true", kFalse, kFalse},
                                         ConnectiveCase{"x", "y", kFalse, kFalse},
                                         ConnectiveCase{"TRUE", "truex", kFalse, kFalse}));

// An operand that is neither truth word gives kFalse, the same result as "true", so "x" and the
// empty text are not treated as false here.
TEST(NotTest, TrueOnlyForTheExactWordFalse) {
  struct Case {
    std::string operand;
    std::string_view word;
  };
  for (const Case& c :
       {Case{"false", kTrue}, Case{"true", kFalse}, Case{"x", kFalse}, Case{"False", kFalse},
        Case{"", kFalse}, Case{"false ", kFalse}, Case{"false,q", kFalse}}) {
    EXPECT_EQ(evalNOT(c.operand), c.word) << "operand \"" << c.operand << "\"";
  }
  // Not the opposite of the test the other connectives make: NOT twice turns "x" into "true".
  EXPECT_EQ(evalNOT(evalNOT("x")), kTrue);
}

}  // namespace
