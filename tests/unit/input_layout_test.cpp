// Where the reader says the input's lines went, and what the layout checks make of it: lines that
// were read as part of the query or as rows though they look like a table's schema line.
#include "input/input_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/table_catalog.h"
#include "diagnostics/layout_checks.h"
#include "diagnostics/warnings.h"
#include "input/input_reader.h"
#include "io/output_buffer.h"

using namespace relalg;

namespace {

// An input read as a run reads it: the reader works in place, with one spare byte.
struct ReadInput {
  explicit ReadInput(const std::string& text) : bytes(text.begin(), text.end()) {
    bytes.push_back('\0');
    OutputBuffer echo(-1);
    query = readInput(bytes.data(), text.size(), catalog, echo, nullptr, &layout);
  }
  std::vector<char> bytes;
  TableCatalog catalog;
  InputLayout layout;
  std::string query;
};

// Line ends of both kinds, a query over two lines, a block without rows, and a last line
// without a line end: every line keeps its number.
const std::string kMixed =
    "project(emp,\r\nname)\n\nemp(id int,name text)\r\n1,ann\n2,bob\r\ndept(d text)\n\n"
    "none(a int)\n\nT(a text)\n   \nU(b)";

TEST(InputLayoutTest, KnowsTheQueryLinesAndWhereEachTablesRowsStand) {
  ReadInput read(kMixed);
  EXPECT_EQ(read.query, "project(emp,name)");
  EXPECT_EQ(read.layout.queryLines, (std::vector<std::size_t>{0, 12}));
  InputLayout::Line second = read.layout.queryLineAt(read.query, 14);
  EXPECT_EQ(second.number, 2u);
  EXPECT_EQ(second.text, "name)");
  EXPECT_EQ(read.layout.queryLineAt(read.query, 3).number, 1u);
  ASSERT_EQ(read.layout.rows.size(), 2u);  // "none" has no rows
  EXPECT_EQ(read.layout.rows[0].table, "emp");
  EXPECT_EQ(read.layout.rows[1].table, "T");
}

struct RowCase {
  std::string prefix;
  std::optional<std::size_t> line;  // none: no row starts so
  std::string text;
  std::string table;
  std::string before;  // the line before it
};

class RowStartingTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowStartingTest, FindsTheRowWithItsLineNumber) {
  const RowCase& c = GetParam();
  ReadInput read(kMixed);
  read.layout.keepNamedRows();
  std::optional<InputLayout::RowLine> row = read.layout.rowStarting(c.prefix);
  ASSERT_EQ(row.has_value(), c.line.has_value()) << c.prefix;
  if (!row) return;
  EXPECT_EQ(row->line.number, *c.line);
  EXPECT_EQ(row->line.text, c.text);
  EXPECT_EQ(row->table, c.table);
  std::optional<InputLayout::Line> before = row->before;
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->number, *c.line - 1);
  EXPECT_EQ(before->text, c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowStartingTest,
    testing::Values(
        // After a "\r\n" line end, and before one.
        RowCase{"dept(", 7, "dept(d text)", "emp", "2,bob"},
        // Only rows that start with a name and "(" are kept.
        RowCase{"2,b", std::nullopt, "", "", ""},
        // The last line, without a line end, after a line of spaces.
        RowCase{"U(", 13, "U(b)", "T", "   "},
        // Only at the start of a row; the query and the schema lines are no rows.
        RowCase{"ann", std::nullopt, "", "", ""}, RowCase{"none(", std::nullopt, "", "", ""},
        RowCase{"name)", std::nullopt, "", "", ""}));

TEST(SchemaLineLookTest, TellsALineThatReadsLikeASchemaLine) {
  struct Case {
    std::string line;
    bool looks;  // a name, "(", a column and its type, ")"
    bool may;    // a name, "(" and ")"
  };
  for (const Case& c : std::vector<Case>{{"dept(dname text,floor int)", true, true},
                                         {"T(a char(5),b int)", true, true},
                                         {"T(a  int)", true, true},
                                         {"T(a)", false, true},
                                         {"f(x)", false, true},
                                         {"T(a int) ", false, false},
                                         {"T( a int)", false, true},
                                         {"(a int)", false, false},
                                         {"1,f(a b)", false, false},
                                         {"  (a b)", false, false},
                                         {"ann", false, false}}) {
    EXPECT_EQ(looksLikeSchemaLine(c.line), c.looks) << c.line;
    EXPECT_EQ(mayBeSchemaLine(c.line), c.may) << c.line;
  }
  EXPECT_TRUE(isBlankLine(" \t "));
  EXPECT_FALSE(isBlankLine(""));
  EXPECT_FALSE(isBlankLine(" x"));
}

TEST(GluedLineTest, NamesTheLineThatStartsWithAMissingName) {
  ReadInput query("select(emp,true)\n  \nemp(id int)\n1\n");
  EXPECT_EQ(gluedLineOf(query.layout, query.query, "emp"),
            "line 3 of the input, \"emp(id int)\", was read as part of the query: line 2 before it "
            "holds only spaces or tabs, and only an empty line ends a block");
  ReadInput row("select(dept,true)\n\nemp(id int)\n1\ndept(d text)\n");
  row.layout.keepNamedRows();
  EXPECT_EQ(gluedLineOf(row.layout, row.query, "dept"),
            "line 5 of the input, \"dept(d text)\", was read as a row of \"emp\": is an empty line "
            "missing before it?");
  // The query's own first line, and a name that only begins a line's name, are no such line.
  EXPECT_EQ(gluedLineOf(row.layout, row.query, "select"), "");
  EXPECT_EQ(gluedLineOf(row.layout, row.query, "dep"), "");
  // A call of plain text on the query's first line has no line to blame.
  EXPECT_EQ(gluedQueryLine(query.layout, query.query, 3), "");
}

TEST(RowLayoutTest, WarnsOnceForEachBlockWithRowsLikeSchemaLines) {
  ReadInput read(
      "q\n\nemp(id int,name text)\n1,ann\ndept(dname text,floor int)\nx(a b)\n\n"
      "T(a text)\nf(x)\n \t\nU(b)\n\nV(a text)\nf(x)\n");
  std::ostringstream out;
  Warnings warnings(out, true);
  checkRowLayout(read.layout, warnings);
  EXPECT_EQ(out.str(),
            "relalg: warning: line 5 of the input, \"dept(dname text,floor int)\", looks like a "
            "table's schema line but was read as a row of \"emp\": if it starts a table, put an "
            "empty line before it (2 rows of \"emp\" look like schema lines)\n"
            "relalg: warning: line 11 of the input, \"U(b)\", looks like a table's schema line "
            "but was read as a row of \"T\": line 10 before it holds only spaces or tabs, and "
            "only an empty line ends a block; make it empty\n");
}

}  // namespace
