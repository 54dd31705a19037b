// Input text as diagnostics show it: valid UTF-8 unchanged, every other byte and every control
// character as \xNN, and the columns that takes on a terminal.
#include "base/quoted.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/quoted_excerpt.h"

using namespace relalg;

namespace {

struct ShownCase {
  const char* what;
  std::string text;
  std::string shown;
  std::size_t columns;
};

class AppendShownTest : public testing::TestWithParam<ShownCase> {};

TEST_P(AppendShownTest, EscapesWhatIsNotPrintableUtf8) {
  const ShownCase& c = GetParam();
  std::string out = "<";  // appended to, not replaced
  EXPECT_EQ(appendShown(out, c.text), c.columns);
  EXPECT_EQ(out, "<" + c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AppendShownTest,
    testing::Values(
        ShownCase{"empty", "", "", 0}, ShownCase{"ascii", "ab c", "ab c", 4},
        // Valid characters of every length pass unchanged, one column each.
        ShownCase{"two bytes", "caf\xC3\xA9", "caf\xC3\xA9", 4},
        ShownCase{"no-break space", "\xC2\xA0", "\xC2\xA0", 1},
        ShownCase{"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC", 1},
        ShownCase{"last before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF", 1},
        ShownCase{"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 1},
        ShownCase{"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 1},
        // Bytes that start no character.
        ShownCase{"lone continuation",
                  "a\x9B"
                  "b",
                  "a\\x9Bb", 6},
        ShownCase{"continuations after a whole character", "\xC3\xA9\xA9", "\xC3\xA9\\xA9", 5},
        ShownCase{"C0, C1, F5 to FF", "\xC0\xC1\xF5\xFF", "\\xC0\\xC1\\xF5\\xFF", 16},
        // Truncated sequences: each byte alone, and what follows is read afresh.
        ShownCase{"two-byte lead at the end", "a\xC3", "a\\xC3", 5},
        ShownCase{"two-byte lead before ascii",
                  "\xC3"
                  "A",
                  "\\xC3A", 5},
        ShownCase{"three bytes cut", "\xE2\x82", "\\xE2\\x82", 8},
        ShownCase{"four bytes cut before a character", "\xF0\x9F\x98\xC3\xA9",
                  "\\xF0\\x9F\\x98\xC3\xA9", 13},
        // Overlong forms.
        ShownCase{"overlong slash", "\xC0\xAF", "\\xC0\\xAF", 8},
        ShownCase{"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF", 12},
        ShownCase{"overlong four bytes", "\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF", 16},
        // Surrogates and code points past U+10FFFF.
        ShownCase{"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", 12},
        ShownCase{"past the last code point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", 16},
        // Control characters, also when they are valid UTF-8.
        ShownCase{"zero byte", std::string("a\0b", 3), "a\\x00b", 6},
        ShownCase{"tab, line feed, carriage return", "\t\n\r", "\\x09\\x0A\\x0D", 12},
        ShownCase{"escape", "\x1B[31m", "\\x1B[31m", 8}, ShownCase{"delete", "\x7F", "\\x7F", 4},
        ShownCase{"C1 control", "\xC2\x9B", "\\xC2\\x9B", 8},
        ShownCase{"first C1 control", "\xC2\x80", "\\xC2\\x80", 8}),
    [](const testing::TestParamInfo<ShownCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(QuotedTest, QuotesTheShownText) {
  EXPECT_EQ(quoted("d\xE9pt "), "\"d\\xE9pt \"");
}

// A long text is cut before a character the limit falls inside, not through it.
TEST(QuotedExcerptTest, CutsNoCharacterInTwo) {
  std::string text = std::string(59, 'a') + "\xC3\xA9" + "bc";
  EXPECT_EQ(quotedExcerpt(text), "\"" + std::string(59, 'a') + "\"...");
  EXPECT_EQ(quotedExcerpt(text, 61), "\"" + std::string(59, 'a') + "\xC3\xA9\"...");
  // Bytes that are no character are cut where the limit says.
  std::string noise(70, '\x9B');
  EXPECT_EQ(quotedExcerpt(noise, 2), "\"\\x9B\\x9B\"...");
}

}  // namespace
