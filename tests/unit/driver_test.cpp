// The driver's parts that work on text: choosing the paths, reading the input into the echo, the
// query text and the tables, and the lines that point at a byte of the query.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/table_catalog.h"
#include "console_file.h"
#include "driver/command_line.h"
#include "e2e/run_folder.h"
#include "input/input_reader.h"
#include "io/output_buffer.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace {

TEST(ChoosePathsTest, TwoArgumentsNameTheFilesAnyOtherCountMeansTheDefaults) {
  const char* argv[] = {"relalg", "a.txt", "b.txt", "c.txt", nullptr};
  RunPaths two = choosePaths(3, argv);
  EXPECT_EQ(two.input, "a.txt");
  EXPECT_EQ(two.output, "b.txt");
  EXPECT_FALSE(two.defaulted);
  for (int argc : {1, 2, 4}) {
    RunPaths other = choosePaths(argc, argv);
    EXPECT_EQ(other.input, "input1n.txt") << argc;
    EXPECT_EQ(other.output, "output.txt") << argc;
    EXPECT_TRUE(other.defaulted) << argc;
  }
}

TEST(CommandActionTest, HelpAndVersionOnlyAsTheOneArgument) {
  struct Case {
    std::vector<const char*> arguments;
    CommandAction action;
  };
  for (const Case& c : std::vector<Case>{{{"--help"}, CommandAction::kHelp},
                                         {{"-h"}, CommandAction::kHelp},
                                         {{"--version"}, CommandAction::kVersion},
                                         {{}, CommandAction::kRun},
                                         {{"--help", "out.txt"}, CommandAction::kRun},
                                         {{"in.txt", "--help"}, CommandAction::kRun},
                                         {{"-help"}, CommandAction::kRun},
                                         {{"--HELP"}, CommandAction::kRun}}) {
    std::vector<const char*> argv = {"relalg"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.push_back(nullptr);
    EXPECT_EQ(chooseAction(static_cast<int>(argv.size()) - 1, argv.data()), c.action)
        << testing::PrintToString(c.arguments);
  }
}

TEST(DefaultFilesNoteTest, OnlyWhenArgumentsAreGivenButNotTwo) {
  const char* argv[] = {"relalg", "a", "b", "c", nullptr};
  EXPECT_EQ(defaultFilesNote(1, choosePaths(1, argv)), "");
  EXPECT_EQ(defaultFilesNote(3, choosePaths(3, argv)), "");
  EXPECT_EQ(defaultFilesNote(2, choosePaths(2, argv)),
            "relalg: warning: 1 argument given, not 2, so relalg reads \"input1n.txt\" and "
            "writes \"output.txt\"\nusage: relalg INPUT OUTPUT\n");
  EXPECT_NE(defaultFilesNote(4, choosePaths(4, argv)).find("3 arguments given"), std::string::npos);
}

// Only a path that starts with "-" is warned about, and only when the two arguments name the
// files; "-" alone gets its own reason.
TEST(DashNamesNoteTest, WarnsOfEachPathThatLooksLikeAnOption) {
  struct Case {
    RunPaths paths;
    std::string note;
  };
  const std::string options = "; --help, -h and --version work only as the one argument\n";
  for (const Case& c : std::vector<Case>{
           {{"in.txt", "out.txt", false}, ""},
           {{"in-1.txt", "a-", false}, ""},
           {{"input1n.txt", "output.txt", true}, ""},
           {{"q.txt", "--help", false},
            "relalg: warning: \"--help\" starts with \"-\" but is taken as the output file's name" +
                options},
           {{"-", "out.txt", false},
            "relalg: warning: \"-\" starts with \"-\" but is taken as the input file's name, not "
            "as standard input\n"},
           {{"-v", "-", false},
            "relalg: warning: \"-v\" starts with \"-\" but is taken as the input file's name" +
                options +
                "relalg: warning: \"-\" starts with \"-\" but is taken as the output file's name, "
                "not as standard output\n"}}) {
    EXPECT_EQ(dashNamesNote(c.paths), c.note) << c.paths.input << " " << c.paths.output;
  }
}

// A table as the result would print it: header line, then the rows in row order.
std::string describe(Table& table) {
  std::string text = table.name + "(";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    text += (i > 0 ? "," : "") + table.columns[i] + " " + table.types[i];
  text += ")\n";
  for (const RowEntry& entry : table.rows.listRows())
    text += std::string(rowText(entry.row)) + "\n";
  return text;
}

struct ReadCase {
  std::string input;
  std::string echo;
  std::string query;
  std::vector<std::string> tables;  // in creation order, as describe() gives them
};

// Reads c.input and checks the echo, the query and the tables it gives.
void checkRead(const ReadCase& c) {
  // The reader works in place and needs one spare byte after the text.
  std::vector<char> input(c.input.begin(), c.input.end());
  input.push_back('\0');

  RunFolder folder("relalg-driver");
  std::string echoPath = (folder.path() / "echo.txt").string();
  TableCatalog catalog;
  std::string query;
  {
    ConsoleFile echoFile(echoPath);
    OutputBuffer echo(echoFile.file());
    query = readInput(input.data(), c.input.size(), catalog, echo);
    echo.flush();
    EXPECT_FALSE(echo.failed());
  }
  std::string echoed = readFile(echoPath);

  EXPECT_EQ(echoed, c.echo);
  EXPECT_EQ(query, c.query);
  std::vector<std::string> tables;
  // Listing rows sorts them in place; the catalog hands out its tables as const.
  for (std::size_t i = 0; i < catalog.tableCount(); ++i)
    tables.push_back(describe(const_cast<Table&>(catalog.tableAt(i))));
  EXPECT_EQ(tables, c.tables);
}

class ReadInputTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadInputTest, GivesEchoQueryAndTables) {
  checkRead(GetParam());
}

// Runs of plain lines are taken in one piece up to the first line end with a "\r" or the first
// empty line: such a stop is found wherever it falls in the run.
TEST(ReadInputRunTest, StopsAreFoundAtEveryPlace) {
  std::vector<std::string> rows;
  for (int i = 0; i < 24; ++i) {
    // Rows of different lengths, so that the stops fall at every place within a block.
    std::string row = "v";
    row.append(static_cast<std::size_t>(i % 5), 'x');
    row += std::to_string(i);
    rows.push_back(row);
  }
  std::vector<std::string> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  const std::string head = "q\n\nT(a text)\n";
  for (std::size_t stop = 0; stop < rows.size(); ++stop) {
    SCOPED_TRACE("stop after row " + std::to_string(stop));
    ReadCase returns{head, head, "q", {"T(a text)\n"}};
    ReadCase blank = returns;
    std::vector<std::string> kept(rows.begin(),
                                  rows.begin() + static_cast<std::ptrdiff_t>(stop) + 1);
    std::sort(kept.begin(), kept.end());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      returns.input += rows[i] + (i == stop ? "\r\n" : "\n");
      returns.echo += rows[i] + "\n";
      blank.input += rows[i] + (i == stop ? "\n\n" : "\n");
      blank.echo += rows[i] + (i == stop ? "\n\n" : "\n");
    }
    for (const std::string& row : sorted) returns.tables[0] += row + "\n";
    for (const std::string& row : kept) blank.tables[0] += row + "\n";
    returns.echo += "\n";
    if (stop + 1 < rows.size()) blank.echo += "\n";  // else the input's empty line ends it
    checkRead(returns);
    checkRead(blank);
  }
}

const std::string kExample = "project(T,\na)\n\n\nT(a int,\nb int)\n1,2\n1,2\n";
const std::string kExampleEcho = "project(T,\na)\n\nT(a int,\nb int)\n1,2\n1,2\n\n";

INSTANTIATE_TEST_SUITE_P(
    LineEnds, ReadInputTest,
    testing::Values(
        ReadCase{kExample, kExampleEcho, "project(T,a)", {"T(a int,b int)\n1,2\n"}},
        // CR LF reads like LF; the echo is written with LF.
        ReadCase{"project(T,\r\na)\r\n\r\n\r\nT(a int,\r\nb int)\r\n1,2\r\n1,2\r\n",
                 kExampleEcho,
                 "project(T,a)",
                 {"T(a int,b int)\n1,2\n"}},
        // The last line needs no line end.
        ReadCase{kExample.substr(0, kExample.size() - 1),
                 kExampleEcho,
                 "project(T,a)",
                 {"T(a int,b int)\n1,2\n"}},
        ReadCase{"q\r\n\r\nT(a int)\r\n1,2", "q\n\nT(a int)\n1,2\n\n", "q", {"T(a int)\n1,2\n"}},
        // Line ends mixed within one table.
        ReadCase{"q\n\nT(a int)\n3\r\n1\n2\n3\n0\r\n4",
                 "q\n\nT(a int)\n3\n1\n2\n3\n0\n4\n\n",
                 "q",
                 {"T(a int)\n0\n1\n2\n3\n4\n"}},
        // Only a CR directly before the LF belongs to the line end.
        ReadCase{"q\n\nT(a int)\na\rb\nc\r\r\n",
                 "q\n\nT(a int)\na\rb\nc\r\n\n",
                 "q",
                 {"T(a int)\na\rb\nc\r\n"}}));

INSTANTIATE_TEST_SUITE_P(
    Blocks, ReadInputTest,
    testing::Values(
        ReadCase{"", "\n", "", {}}, ReadCase{"\n", "\n", "", {}}, ReadCase{"\r\n", "\n", "", {}},
        ReadCase{"q", "q\n\n", "q", {}}, ReadCase{"q\n\n\n\n", "q\n\n", "q", {}},
        // Blank lines first: the query is empty and the first block is a table.
        ReadCase{"\n\n\nT(a int)\n1\n", "\nT(a int)\n1\n\n", "", {"T(a int)\n1\n"}},
        // Blank runs between blocks and at the end collapse to one.
        ReadCase{
            "q\n\n\r\n\nT(a int)\n1\n\r\n\n\n", "q\n\nT(a int)\n1\n\n", "q", {"T(a int)\n1\n"}},
        // A schema line directly after the query belongs to the query.
        ReadCase{"T\nT(a int)\n1\n", "T\nT(a int)\n1\n\n", "TT(a int)1", {}},
        // A space after ")" keeps the line from ending the schema: no table, no rows.
        ReadCase{"q\n\nT(a int) \n1\n", "q\n\nT(a int) \n1\n\n", "q", {}},
        // Lines before the one ending in ")" are joined in front of it; after it, a line
        // ending in ")" is a row.
        ReadCase{"q\n\nx\nT(a int)\nf(1)\n2\n",
                 "q\n\nx\nT(a int)\nf(1)\n2\n\n",
                 "q",
                 {"xT(a int)\n2\nf(1)\n"}},
        // A line of spaces is query text in the query block and a row in a table block.
        ReadCase{"a\n  \nb\n\nT(a int)\n1\n   \n2\n",
                 "a\n  \nb\n\nT(a int)\n1\n   \n2\n\n",
                 "a  b",
                 {"T(a int)\n   \n1\n2\n"}},
        // A block without a line ending in ")" makes no table, and a later block cannot add
        // rows to an earlier table.
        ReadCase{"q\n\nT(a int)\n1\n\nfoo\n2\n\nU(b text)\n",
                 "q\n\nT(a int)\n1\n\nfoo\n2\n\nU(b text)\n\n",
                 "q",
                 {"T(a int)\n1\n", "U(b text)\n"}},
        // Rows stay whole: spaces kept, duplicates collapse, byte order.
        ReadCase{"q\n\nT(a int,b text)\n2,y\n10,x\n2,y\n1, 2\n",
                 "q\n\nT(a int,b text)\n2,y\n10,x\n2,y\n1, 2\n\n",
                 "q",
                 {"T(a int,b text)\n1, 2\n10,x\n2,y\n"}},
        // Two tables of one name are both kept, in order.
        ReadCase{"q\n\nT(a int)\n1\n\nT(b text)\n2",
                 "q\n\nT(a int)\n1\n\nT(b text)\n2\n\n",
                 "q",
                 {"T(a int)\n1\n", "T(b text)\n2\n"}}));

// What the reader notices for the warnings, and the byte-order mark it leaves out of the query.
TEST(ReadInputNotesTest, NoticesTheMarkBlocksWithoutSchemaAndWideRows) {
  std::string text =
      "\xEF\xBB\xBFq\n\nT(a text,b text)\n1,2\n1,2,3\r\n4,5,6\n\nU(a text) \n1\n\nV(a text)\nx\n";
  std::vector<char> input(text.begin(), text.end());
  input.push_back('\0');
  TableCatalog catalog;
  InputNotes notes;
  OutputBuffer echo(-1);
  EXPECT_EQ(readInput(input.data(), text.size(), catalog, echo, &notes), "q");
  EXPECT_TRUE(notes.byteOrderMark);
  EXPECT_EQ(notes.blocksWithoutSchema, std::vector<std::string>{"U(a text) "});
  ASSERT_EQ(notes.wideRows.size(), 1u);
  EXPECT_EQ(notes.wideRows[0].table->name, "T");
  EXPECT_EQ(notes.wideRows[0].count, 2u);
  EXPECT_EQ(notes.wideRows[0].first, "1,2,3");

  // Without notes the mark still stays out of the query; only a mark at the very start counts.
  std::string later = "q\xEF\xBB\xBF\n";
  std::vector<char> plain(later.begin(), later.end());
  plain.push_back('\0');
  TableCatalog other;
  EXPECT_EQ(readInput(plain.data(), later.size(), other, echo), "q\xEF\xBB\xBF");
}

struct ContextCase {
  std::string query;
  std::size_t position;
  std::string lines;
};

class QueryContextTest : public testing::TestWithParam<ContextCase> {};

TEST_P(QueryContextTest, ShowsTheQueryAndACaretUnderTheByte) {
  EXPECT_EQ(queryContext(GetParam().query, GetParam().position), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, QueryContextTest,
    testing::Values(ContextCase{"R)", 1, "  R)\n   ^\n"},
                    ContextCase{"union(R,S))", 10, "  union(R,S))\n            ^\n"},
                    ContextCase{"R", 0, "  R\n  ^\n"},
                    // Past the end: the caret stands after the last byte.
                    ContextCase{"R", 1, "  R\n   ^\n"}, ContextCase{"", 0, "  \n  ^\n"},
                    // Control bytes and bytes that are no UTF-8 show as \xNN, four columns
                    // each; a valid character takes one. The caret counts columns, not bytes.
                    ContextCase{"a\tb\rc)", 5, "  a\\x09b\\x0Dc)\n             ^\n"},
                    ContextCase{"R\x9B)", 2, "  R\\x9B)\n       ^\n"},
                    ContextCase{"\xC3\xA9t\xC3\xA9)", 5, "  \xC3\xA9t\xC3\xA9)\n     ^\n"}));

// In a long query the window around the byte keeps the caret under it.
TEST(QueryContextTest, LongQueriesAreCutAroundTheByte) {
  std::string query = std::string(100, 'a') + "X" + std::string(100, 'b');
  std::string lines = queryContext(query, 100);
  std::size_t feed = lines.find('\n');
  ASSERT_NE(feed, std::string::npos);
  std::string shown = lines.substr(0, feed);
  std::string caretLine = lines.substr(feed + 1);
  ASSERT_FALSE(caretLine.empty());
  caretLine.pop_back();  // its line feed
  ASSERT_EQ(caretLine.back(), '^');
  ASSERT_LT(caretLine.size() - 1, shown.size());
  EXPECT_EQ(shown[caretLine.size() - 1], 'X');
  EXPECT_EQ(caretLine.find_first_not_of(' '), caretLine.size() - 1);
  EXPECT_LT(shown.size(), query.size());
  EXPECT_EQ(shown.substr(2, 3), "...");
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

// A window that would start inside a multi-byte character starts before it instead, and the
// caret stays under the byte.
TEST(QueryContextTest, TheWindowCutsNoCharacterInTwo) {
  std::string e = "\xC3\xA9";
  std::string query;
  for (int i = 0; i < 50; ++i) query += e;
  query += "bX" + std::string(100, 'c');
  std::string shown;
  for (int i = 0; i < 30; ++i) shown += e;
  EXPECT_EQ(queryContext(query, 101), "  ..." + shown + "bX" + std::string(59, 'c') + "...\n  " +
                                          std::string(34, ' ') + "^\n");
}

}  // namespace
