// The echo of a large input, whose long runs of unchanged lines go to the output file without
// passing through the program: the output file must hold exactly the echo and the result, even
// with carriage returns, runs of empty lines and a last line without its line feed, over an
// output file that held more before; and an output that cannot take the copy must still report
// its failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console_file.h"
#include "driver/command_line.h"
#include "e2e/run_folder.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace {

// Rows "r<i>,<i % 97>" for i in [from, to).
std::vector<std::string> rows(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i < to; ++i) {
    std::string row = "r";
    row += std::to_string(i);
    row += ',';
    row += std::to_string(i % 97);
    lines.push_back(row);
  }
  return lines;
}

struct LargeInput {
  std::string text;    // the input file
  std::string echo;    // what the output file must start with
  std::string result;  // the result table of the query "R"
};

LargeInput makeInput() {
  LargeInput input;
  std::vector<std::string> first = rows(0, 150000), second = rows(150000, 300000);
  std::set<std::string> all(first.begin(), first.end());
  all.insert(second.begin(), second.end());
  auto line = [&input](const std::string& text, const std::string& end) {
    input.text += text + end;
    input.echo += text + "\n";
  };
  line("R", "\n");
  input.text += "\n\n\n";
  input.echo += "\n";
  line("R(a text,b text)", "\n");
  for (const std::string& row : first) line(row, "\n");
  // Carriage returns in the middle of the rows, and the last row without its line feed.
  line(second[0], "\r\n");
  for (std::size_t i = 1; i + 1 < second.size(); ++i) line(second[i], "\n");
  line(second.back(), "");
  input.echo += "\n";
  input.result = "R(a text,b text)\n";
  for (const std::string& row : all) input.result += row + "\n";
  return input;
}

TEST(LargeEchoTest, OutputFileHoldsTheEchoAndTheResult) {
  LargeInput input = makeInput();
  RunFolder folder("relalg-large-echo");
  std::filesystem::path in = folder.path() / "in.txt", out = folder.path() / "out.txt";
  std::ofstream(in, std::ios::binary) << input.text;
  // An output file longer than what the run writes must not keep its old tail.
  std::ofstream(out, std::ios::binary) << std::string(input.text.size() * 2, 'x');

  RunPaths paths{in.string(), out.string(), false};
  std::ostringstream diagnostics;
  EXPECT_EQ(runRelalg(paths, -1, diagnostics), 0) << diagnostics.str();
  EXPECT_EQ(diagnostics.str(), "");
  std::string written = readFile(out);
  ASSERT_EQ(written.size(), input.echo.size() + input.result.size());
  EXPECT_TRUE(written == input.echo + input.result);
  EXPECT_TRUE(readFile(in) == input.text);
}

TEST(LargeEchoTest, AFullDeviceIsReported) {
  LargeInput input = makeInput();
  RunFolder folder("relalg-large-echo");
  std::filesystem::path in = folder.path() / "in.txt";
  std::ofstream(in, std::ios::binary) << input.text;
  RunPaths paths{in.string(), "/dev/full", false};
  std::ostringstream diagnostics;
  EXPECT_EQ(runRelalg(paths, -1, diagnostics), 2);
  EXPECT_EQ(diagnostics.str(),
            "relalg: error: cannot write output file \"/dev/full\": No space left on device\n");
}

// A result small beside its input but larger than one buffer of output: made once for standard
// output and written again into the file, both must hold all of it, even when standard output
// fails.
TEST(LargeEchoTest, ASmallResultOfALargeInputReachesBothOutputs) {
  std::string input = "select(R,EQ(b,0))\n\nR(a text,b text)\n";
  std::string result = "tabl_1(a text,b text)\n";
  for (int i = 0; i < 750000; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "r%012d,%d\n", (i * 7) % 750000, i % 6);
    input += row;
  }
  for (int i = 0; i < 750000; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "r%012d,0\n", i);
    if ((i * 13) % 6 == 0) result += row;
  }
  RunFolder folder("relalg-large-echo");
  std::filesystem::path in = folder.path() / "in.txt", out = folder.path() / "out.txt";
  std::ofstream(in, std::ios::binary) << input;
  for (bool fullDevice : {false, true}) {
    SCOPED_TRACE(fullDevice ? "standard output full" : "standard output a file");
    std::filesystem::path console = folder.path() / "console.txt";
    RunPaths paths{in.string(), out.string(), false};
    std::ostringstream diagnostics;
    int status;
    {
      ConsoleFile consoleFile(fullDevice ? std::string("/dev/full") : console.string());
      status = runRelalg(paths, consoleFile.file(), diagnostics);
    }
    std::string written = readFile(out);
    ASSERT_EQ(written.size(), input.size() + 1 + result.size());
    EXPECT_TRUE(written == input + "\n" + result);
    if (fullDevice) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(diagnostics.str(),
                "relalg: error: cannot write standard output: No space left on device\n");
    } else {
      EXPECT_EQ(status, 0) << diagnostics.str();
      EXPECT_TRUE(readFile(console) == result);
    }
  }
}

// Runs the input, standard output going to a file: it must show the result, and the output file
// must hold the echo and then the result.
void expectResultInBothOutputs(const std::string& input, const std::string& result) {
  RunFolder folder("relalg-large-echo");
  std::filesystem::path in = folder.path() / "in.txt", out = folder.path() / "out.txt";
  std::filesystem::path console = folder.path() / "console.txt";
  std::ofstream(in, std::ios::binary) << input;
  RunPaths paths{in.string(), out.string(), false};
  std::ostringstream diagnostics;
  {
    ConsoleFile consoleFile(console.string());
    EXPECT_EQ(runRelalg(paths, consoleFile.file(), diagnostics), 0) << diagnostics.str();
  }
  EXPECT_TRUE(readFile(console) == result);
  std::string written = readFile(out);
  ASSERT_EQ(written.size(), input.size() + 1 + result.size());
  EXPECT_TRUE(written == input + "\n" + result);
}

// A long result is written on two threads, every second chunk of rows through a buffer of the
// helper's; chunks of long rows outgrow that buffer's room and chunks of short ones do not. Both
// outputs must hold every row in order either way.
TEST(LargeEchoTest, ChunksOfLongAndShortRowsAreWrittenWhole) {
  constexpr int kRows = 140000;
  auto row = [](int i) {
    std::string text = "r";
    text += std::to_string(1000000 + i);
    text += ',';
    text += std::string(i < 70000 ? 100 : 3, static_cast<char>('a' + i % 26));
    text += '\n';
    return text;
  };
  std::string input = "R\n\nR(a text,b text)\n";
  std::string result = "R(a text,b text)\n";
  for (int i = kRows - 1; i >= 0; --i) input += row(i);
  for (int i = 0; i < kRows; ++i) result += row(i);
  expectResultInBothOutputs(input, result);
}

// A minus of a long input table keeps its rows as blocks of lines, one for each half of the
// table, and writes them out a block at a time; as the query's last call it moves them down
// within the table's own lines, the halves walked on two threads (200 000 rows) or one after the
// other (100 000 rows). Both outputs must hold every kept row once, in order.
TEST(LargeEchoTest, TheRowsAMinusKeepsAreWrittenWhole) {
  for (int rows : {200000, 100000}) {
    auto row = [](int i) {
      std::string text = "m";
      text += std::to_string(3000000 - 7 * i);
      text += ',';
      text += std::to_string(i % 5);
      return text;
    };
    std::string input = "minus(R,S)\n\nR(a text,b text)\n";
    for (int i = 0; i < rows; ++i) input += row(i) + "\n";
    input += "\nS(a text,b text)\n";
    for (int i = 0; i < rows; i += 3) input += row(i) + "\n";
    std::set<std::string> kept;
    for (int i = 0; i < rows; ++i)
      if (i % 3 != 0) kept.insert(row(i));
    std::string result = "tabl_1(a text,b text)\n";
    for (const std::string& text : kept) result += text + "\n";
    SCOPED_TRACE(rows);
    expectResultInBothOutputs(input, result);
  }
}

// Two input tables of several MiB whose rows start with many different bytes and have different
// lengths: R holds rows 0 .. kRows - 1, S every third of them and as many rows that R lacks,
// some of them twice.
struct SpreadTables {
  static constexpr int kRows = 400000;
  static std::string row(int i) {
    const std::string firsts = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text(1, firsts[static_cast<std::size_t>(i * 7) % firsts.size()]);
    text += std::to_string(5000000 - 3 * i);
    text += ',';
    text += std::to_string(i % 5 * 1001 % 97);
    return text;
  }
  static std::string input() {
    std::string tables = "R(a text,b text)\n";
    for (int i = 0; i < kRows; ++i) tables += row(i) + "\n";
    tables += "\nS(a text,b text)\n";
    for (int i = 0; i < kRows; ++i) {
      if (i % 3 == 0) tables += row(i) + "\n";
      tables += row(kRows + i) + "\n";
      if (i % 9 == 0) tables += row(kRows + i) + "\n";
    }
    return tables;
  }
  // A third table, T, of the rows R lacks that S holds: rows kRows .. 2 kRows - 1, each once.
  static std::string third() {
    std::string table = "\nT(a text,b text)\n";
    for (int i = kRows; i < 2 * kRows; ++i) table += row(i) + "\n";
    return table;
  }
  static std::string table(const char* name, const std::set<std::string>& rows) {
    std::string text = std::string(name) + "(a text,b text)\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
  }
};

// Both tables are sorted by first byte, S a few regions at a time, and each region of R is
// walked against S's: as the query's last call the kept lines move down within R's regions; when
// R is read again they are copied to room of their own, and R keeps its rows. Both outputs must
// hold every kept row once, in order.
TEST(LargeEchoTest, AMinusOfTablesSortedByFirstByteKeepsEveryRowOnce) {
  std::string tables = SpreadTables::input();
  struct Case {
    const char* query;
    const char* resultName;
    bool keepsRowsOfS;
  };
  // The second query's inner minus reads R, which the outer one reads again.
  for (const Case& c :
       {Case{"minus(R,S)", "tabl_1", false}, Case{"minus(R,minus(R,S))", "tabl_2", true}}) {
    std::set<std::string> kept;
    for (int i = 0; i < SpreadTables::kRows; ++i)
      if ((i % 3 == 0) == c.keepsRowsOfS) kept.insert(SpreadTables::row(i));
    SCOPED_TRACE(c.query);
    expectResultInBothOutputs(std::string(c.query) + "\n\n" + tables,
                              SpreadTables::table(c.resultName, kept));
  }
}

// A union of the two is shown as a merge of both lists, each made from its table's lines sorted
// by first byte; inside another call, R's sorted lines are merged, in two halves on two threads,
// with the other side's list: with the rows of S that R lacks, no row is in both halves' merges
// twice, and each half's merge fills its part of the merged list exactly. Both outputs must hold
// every row of either table once, in order.
TEST(LargeEchoTest, AUnionOfTablesSortedByFirstByteKeepsEveryRowOnce) {
  std::string tables = SpreadTables::input();
  std::set<std::string> rows;
  for (int i = 0; i < 2 * SpreadTables::kRows; ++i) rows.insert(SpreadTables::row(i));
  for (const char* query : {"union(R,S)", "project(union(R,minus(S,R)),a,b)"}) {
    SCOPED_TRACE(query);
    expectResultInBothOutputs(std::string(query) + "\n\n" + tables,
                              SpreadTables::table(query[0] == 'u' ? "tabl_1" : "tabl_3", rows));
  }
}

// Inside another call, a union of two large input tables merges both from their lines sorted by
// first byte, in two halves on two threads, the second table cut where the first's middle row
// would fall. R and T share no row, so each half's merge fills its part of the merged list
// exactly. Both outputs must hold every row of either table once, in order.
TEST(LargeEchoTest, AUnionInsideAQueryMergesBothTablesFromTheirSortedLines) {
  std::string tables = SpreadTables::input() + SpreadTables::third();
  std::set<std::string> rows;
  for (int i = 0; i < 2 * SpreadTables::kRows; ++i) rows.insert(SpreadTables::row(i));
  for (const char* query : {"project(union(R,T),a,b)", "project(union(T,R),a,b)"}) {
    SCOPED_TRACE(query);
    expectResultInBothOutputs(std::string(query) + "\n\n" + tables,
                              SpreadTables::table("tabl_2", rows));
  }
}

// A minus whose second side holds its rows as lines in row order reads them from those lines,
// the second half of the first side's list from where its first row falls in them: a select of
// S sorted by first byte keeps some of S's lines by bits; a minus of S, made first, holds the
// rows it keeps in one block per first byte. Both outputs must hold every row the first side
// keeps once, in order.
TEST(LargeEchoTest, AMinusReadsASecondSideOfLinesWithoutAList) {
  std::string tables = SpreadTables::input() + SpreadTables::third();
  std::set<std::string> rOrS, rOnly;
  for (int i = 0; i < SpreadTables::kRows; ++i) {
    rOnly.insert(SpreadTables::row(i));
    // Rows i and kRows + i of S share their value of b: 31 when i % 5 is 1.
    if (i % 5 == 1) continue;
    rOrS.insert(SpreadTables::row(i));
    rOrS.insert(SpreadTables::row(SpreadTables::kRows + i));
  }
  for (int i = 0; i < SpreadTables::kRows; ++i)
    if (i % 5 == 1 && i % 3 != 0) rOrS.insert(SpreadTables::row(i));
  struct Case {
    const char* query;
    const std::set<std::string>& rows;
  };
  for (const Case& c : {Case{"minus(union(R,S),select(S,EQ(b,31)))", rOrS},
                        Case{"minus(union(R,T),minus(S,R))", rOnly}}) {
    SCOPED_TRACE(c.query);
    expectResultInBothOutputs(std::string(c.query) + "\n\n" + tables,
                              SpreadTables::table("tabl_3", c.rows));
  }
}

// A projection of a large table in no order writes its rows one after the other and keeps them
// as blocks of lines; shown, they are sorted by first byte like an input table's. Both outputs
// must hold every projected row once, in order, the values of S's repeated rows included.
TEST(LargeEchoTest, AProjectionSortedByFirstByteKeepsEveryRowOnce) {
  std::set<std::string> values;
  auto addValue = [&values](int i) {
    std::string row = SpreadTables::row(i);
    values.insert(row.substr(0, row.find(',')));
  };
  for (int i = 0; i < SpreadTables::kRows; ++i) {
    if (i % 3 == 0) addValue(i);
    addValue(SpreadTables::kRows + i);
  }
  std::string result = "tabl_1(a text)\n";
  for (const std::string& value : values) result += value + "\n";
  expectResultInBothOutputs("project(S,a)\n\n" + SpreadTables::input(), result);
}

// A large input table whose rows start with many different bytes, shown as it is, is sorted by
// first byte and written from its sorted lines: both outputs must hold every row once, in order,
// its repeats and the rows that came in out of order included.
TEST(LargeEchoTest, ALargeTableSortedByFirstByteIsWrittenInOrder) {
  constexpr int kRows = 300000;
  const std::string firsts = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~";
  std::set<std::string> rows;
  std::string input = "R\n\nR(a text,b text)\n";
  for (int i = 0; i < kRows; ++i) {
    std::string text(1, firsts[static_cast<std::size_t>(i * 11) % firsts.size()]);
    text += std::to_string(7000000 - 13 * (i % 250000));
    text += ",row";
    text += std::to_string(i % 1000);
    rows.insert(text);
    input += text + "\n";
  }
  std::string result = "R(a text,b text)\n";
  for (const std::string& text : rows) result += text + "\n";
  expectResultInBothOutputs(input, result);
}

}  // namespace
