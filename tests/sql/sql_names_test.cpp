// The pieces of relalg-sql that decide what text may go into a script: which bytes are UTF-8
// (DuckDB and PostgreSQL reject the rest), and which identifier each relalg name gets.
#include "sql_text/sql_names.h"

#include <gtest/gtest.h>

#include "sql_text/stored_text.h"

using namespace relalg;

namespace {

TEST(FirstNonUtf8Byte, FindsTheFirstByteOfABadSequence) {
  const struct {
    std::string text;
    std::size_t expected;
  } cases[] = {
      {"", std::string::npos},
      {"plain ascii", std::string::npos},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", std::string::npos},
      {"\xed\x9f\xbf", std::string::npos},      // U+D7FF, just below the surrogates
      {"\xf4\x8f\xbf\xbf", std::string::npos},  // U+10FFFF, the last code point
      {"a\xff", 1},
      {"a\x80", 1},               // a continuation byte with no lead
      {"\xc0\xaf", 0},            // an overlong "/"
      {"\xe0\x80\xaf", 0},        // an overlong "/" in three bytes
      {"\xed\xa0\x80", 0},        // a surrogate
      {"\xf4\x90\x80\x80", 0},    // above U+10FFFF
      {"ab\xc3", 2},              // cut short at the end
      {"\xe2\x82z", 0},           // cut short by another byte
      {"ok\xf5\x80\x80\x80", 2},  // a lead byte no sequence has
  };
  for (const auto& c : cases) EXPECT_EQ(firstNonUtf8Byte(c.text), c.expected) << c.text;
}

TEST(SqlNameSpace, EveryNameGetsAnIdentifierOfItsOwn) {
  SqlNameSpace tables(SqlNameSpace::Kind::kTables);
  std::string longName(70, 'n');
  const std::pair<std::string, std::string> taken[] = {
      {"emp", "emp"},
      {"emp", "emp_2"},      // a second table of one name
      {"EMP", "EMP_3"},      // ASCII case is ignored by SQLite and DuckDB
      {"emp_2", "emp_2_2"},  // a name like a made one
      {"x\"; DROP TABLE y; --", "x\"; DROP TABLE y; --"},  // quoted where used, kept as it is
      {"sqlite_master", "_sqlite_master"},                 // SQLite keeps these names for itself
      {"", "table"},
      {"a\tb\xff", "a_b_"},  // control bytes and bytes not UTF-8
      {longName + "1", std::string(63, 'n')},
      {longName + "2", std::string(61, 'n') + "_2"},  // cut to 63 bytes with its suffix
      {"\xc3\xa9" + std::string(62, 'e'),
       "\xc3\xa9" + std::string(61, 'e')},  // cut between letters
  };
  for (const auto& [wanted, expected] : taken) EXPECT_EQ(tables.take(wanted), expected) << wanted;

  EXPECT_EQ(
      columnIdentifiers({"a", "A", "xmin", "true", "False", "rowid", "a"}),
      (std::vector<std::string>{"a", "A_2", "xmin_2", "true_2", "False_2", "rowid_2", "a_3"}));
}

}  // namespace
