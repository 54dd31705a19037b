// Cutting texts into the maximal runs of bytes that are not delimiters.
#include "base/split_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace relalg;

namespace {

struct SplitCase {
  std::string text;
  std::string delimiters;
  std::vector<std::string> pieces;
};

class SplitFieldsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, AppendsThePiecesInOrder) {
  const SplitCase& c = GetParam();
  std::vector<std::string> pieces;
  splitFields(c.text, pieces, c.delimiters);
  EXPECT_EQ(pieces, c.pieces);
}

// The same pieces go after whatever the list already holds; nothing is removed.
TEST_P(SplitFieldsTest, KeepsWhatTheListHeld) {
  const SplitCase& c = GetParam();
  std::vector<std::string> pieces = {"kept", ""};
  splitFields(c.text, pieces, c.delimiters);
  std::vector<std::string> expected = {"kept", ""};
  expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
  EXPECT_EQ(pieces, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitFieldsTest,
    testing::Values(
        SplitCase{"a,b,c", ",", {"a", "b", "c"}},
        // Leading, trailing and repeated delimiters give no empty piece.
        SplitCase{",a,,b,", ",", {"a", "b"}}, SplitCase{"", ",", {}}, SplitCase{",,,", ",", {}},
        SplitCase{" x  int ", " ", {"x", "int"}},
        // Every delimiter character separates on its own; the set is not a separator string.
        SplitCase{"a b,c", " ,", {"a", "b", "c"}}, SplitCase{"a, b", ", ", {"a", "b"}},
        SplitCase{"ab", "ba", {}}, SplitCase{"a", ",", {"a"}},
        // Spaces belong to the pieces when they are not delimiters.
        SplitCase{"1, 2 ,3", ",", {"1", " 2 ", "3"}},
        // No delimiter at all: the whole text is one piece (none when it is empty).
        SplitCase{"a,b", "", {"a,b"}}, SplitCase{"", "", {}},
        // Only the given bytes separate: tabs, line feeds and NUL bytes are ordinary.
        SplitCase{"a\tb c", " ", {"a\tb", "c"}},
        SplitCase{std::string("a\0b,c", 5), ",", {std::string("a\0b", 3), "c"}},
        // Bytes from 0x80 up work as text and as delimiters.
        SplitCase{"\xC3\xA9,\xC3\xBC", ",", {"\xC3\xA9", "\xC3\xBC"}},
        SplitCase{"a\xFF"
                  "b",
                  "\xFF",
                  {"a", "b"}}));

}  // namespace
