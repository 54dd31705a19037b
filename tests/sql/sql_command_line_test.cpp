// The relalg-sql program as a user runs it: its command line, exit statuses, files, and its
// scripts run by the sqlite3 shell, with rows in the script and with --data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sql/program_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

// Runs the built relalg-sql as a child process and checks exit status, standard output and
// standard error against exact texts. Each test makes its own RunFolder, writes an input there and
// starts the program through runProgram. The shell tests go one step further: they feed the
// exported script to sqlite3 and compare its rows with those relalg prints for the same input.
// Status 2 stands for usage and file errors, status 1 for queries that are refused.
const std::string kProgram = RELALG_SQL_BINARY;
// Compared whole, both after a usage error and as the output of --help, so a changed option list
// must be changed here too.
const std::string kUsageLine =
    "usage: relalg-sql [--dialect sqlite|duckdb|postgres] [--data DIR] INPUT\n";

// Values with a quote, a double quote, a backslash, an inner carriage return, an empty value,
// and bytes below ",".
const std::string kInput =
    "project(select(product(R,S),NEQ(b,x)),a,b,x)\n\nR(a text,b text)\nO'Brien,\"q\"\n"
    "x\ry,\\\n!,\n\nS(x text)\n1\n2\n";

// Binary mode keeps the carriage returns and line ends as given. The stream is a temporary, so the
// file is flushed and closed before the path is returned. The name is fixed: a second call in one
// folder replaces the first input.
std::string writeInput(const fs::path& folder, const std::string& text) {
  fs::path path = folder / "in.txt";
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The command goes through the system's shell, which returns a status other than 0 when sqlite3 is
// not found; the tests then skip instead of failing.
bool haveSqliteShell() {
  return std::system("sqlite3 -version > /dev/null 2>&1") == 0;
}

TEST(CommandLine, UsageErrorsGiveStatusTwoAndTheUsage) {
  RunFolder folder("relalg-sql-cli");
  std::string input = writeInput(folder.path(), kInput);
  struct Case {
    std::vector<std::string> arguments;
    // Only the part between "relalg-sql: error: " and the line end; the loop adds the prefix and
    // the usage.
    std::string message;
  };
  const Case cases[] = {
      {{}, "no input file"},
      {{"--dialect", "mysql", input},
       "unknown dialect \"mysql\"; choose sqlite, duckdb or postgres"},
      {{"--dialect"}, "--dialect needs a value"},
      {{"--quiet", input}, "unknown option \"--quiet\""},
      {{input, input}, "more than one input file: \"" + input + "\" and \"" + input + "\""},
      {{"--data=", input}, "--data needs a folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {kProgram};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun run = runProgram(arguments, folder.path());
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, "relalg-sql: error: " + c.message + "\n" + kUsageLine);
    EXPECT_EQ(run.out, "");
  }
  // Help that was asked for is a success, so the same usage text goes to standard output instead
  // of standard error.
  ProgramRun help = runProgram({kProgram, "--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kUsageLine);
}

TEST(CommandLine, UnreadableInputGivesStatusTwo) {
  RunFolder folder("relalg-sql-cli");
  std::string missing = (folder.path() / "missing.txt").string();
  ProgramRun run = runProgram({kProgram, missing}, folder.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "relalg-sql: error: cannot read input file \"" + missing +
                         "\": No such file or directory\n");
  EXPECT_EQ(run.out, "");
  // A folder can be opened for reading on Linux and fails only when it is read, so this reaches a
  // later error than the missing file does.
  ProgramRun folderInput = runProgram({kProgram, folder.path().string()}, folder.path());
  EXPECT_EQ(folderInput.status, 2);
  EXPECT_NE(folderInput.err.find("Is a directory"), std::string::npos) << folderInput.err;
}

TEST(CommandLine, QueryErrorsAreRelalgsOwn) {
  RunFolder folder("relalg-sql-cli");
  // zz is the only column listed, so nothing is left to keep. Beside a real column it would be
  // ignored, as in the project case of kExportCases.
  std::string input = writeInput(folder.path(), "project(R,zz)\n\nR(a text)\n1\n");
  ProgramRun run = runProgram({kProgram, "--dialect=postgres", input}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "relalg-sql: error: project: the list \"R,zz\" names no column of \"R\"; its columns "
            "are \"a\"\n  project(R,zz)\n  ^\n");
  EXPECT_EQ(run.out, "");
}

TEST(CommandLine, AFullStandardOutputGivesStatusTwo) {
  RunFolder folder("relalg-sql-cli");
  std::string input = writeInput(folder.path(), kInput);
  // Every write to /dev/full fails with "no space left". Since a path for standard output is
  // given, runProgram does not read it back, which matters because reading /dev/full never reaches
  // an end.
  ProgramRun run = runProgram({kProgram, input}, folder.path(), "", "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "relalg-sql: error: cannot write standard output: No space left on device\n");
}

// The rows relalg prints for the input, without the header line.
std::string relalgRows(const fs::path& folder, const std::string& input) {
  ProgramRun relalg = runRelalgOn(input, folder);
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns a string.
  EXPECT_EQ(relalg.status, 0) << relalg.err;
  return resultRows(relalg);
}

TEST(SqliteShell, TheScriptPrintsRelalgsRows) {
  if (!haveSqliteShell()) GTEST_SKIP() << "the sqlite3 shell is not installed (Debian: sqlite3)";
  RunFolder folder("relalg-sql-shell");
  std::string input = writeInput(folder.path(), kInput);
  std::string script = (folder.path() / "script.sql").string();
  // The script goes straight into a file that becomes the shell's standard input below. ASSERT
  // stops here, since a failed export leaves no script worth running.
  ASSERT_EQ(runProgram({kProgram, input}, folder.path(), "", script).status, 0);
  ProgramRun shell = runProgram({"sqlite3"}, folder.path(), script);
  EXPECT_EQ(shell.status, 0) << shell.err;
  EXPECT_EQ(shell.err, "");
  EXPECT_EQ(visible(shell.out), visible(relalgRows(folder.path(), kInput)));
}

TEST(SqliteShell, DataFilesAreLoadedByTheScript) {
  if (!haveSqliteShell()) GTEST_SKIP() << "the sqlite3 shell is not installed (Debian: sqlite3)";
  RunFolder folder("relalg-sql-data");
  std::string input = writeInput(folder.path(), kInput);
  // A folder whose path needs quoting, made by the run.
  fs::path data = folder.path() / "data 'q\" \\x";
  std::string script = (folder.path() / "script.sql").string();
  ProgramRun run =
      runProgram({kProgram, "--data", data.string(), input}, folder.path(), "", script);
  ASSERT_EQ(run.status, 0) << run.err;
  // Each value is quoted and its inner quotes doubled, so "q" with its quotes becomes """q""". The
  // empty value is written as "" and the carriage return stays inside its quotes. The file name is
  // the table's position and name.
  EXPECT_EQ(readFile(data / "1-R.csv"), "\"O'Brien\",\"\"\"q\"\"\"\n\"x\ry\",\"\\\"\n\"!\",\"\"\n");
  EXPECT_EQ(readFile(data / "2-S.csv"), "\"1\"\n\"2\"\n");
  std::string text = readFile(script);
  // No value in kInput holds the word INSERT, so a match could only come from a statement.
  EXPECT_EQ(text.find("INSERT"), std::string::npos) << "the rows stay out of the script";
  ProgramRun shell = runProgram({"sqlite3"}, folder.path(), script);
  EXPECT_EQ(shell.status, 0) << shell.err;
  EXPECT_EQ(shell.err, "");
  EXPECT_EQ(visible(shell.out), visible(relalgRows(folder.path(), kInput)));
}

TEST(DataFiles, AFailedWriteLeavesNoFileAndNoScript) {
  RunFolder folder("relalg-sql-data");
  std::string input = writeInput(folder.path(), kInput);
  fs::path data = folder.path() / "data";
  // Also creates the data folder itself. R's file comes first and can be written, so the failure
  // strikes with one file already done.
  fs::create_directories(data / "2-S.csv");  // a folder where the second file should go
  ProgramRun run = runProgram({kProgram, "--data", data.string(), input}, folder.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "relalg-sql: error: cannot write data file \"" + (data / "2-S.csv").string() +
                         "\": Is a directory\n");
  EXPECT_EQ(run.out, "");
  // The file written before the failure must be gone again, not just the one that failed.
  EXPECT_FALSE(fs::exists(data / "1-R.csv"));

  // A folder the script could not name is not made.
  fs::path unnamed = folder.path() / "new\nline";
  run = runProgram({kProgram, "--data", unnamed.string(), input}, folder.path());
  EXPECT_EQ(run.status, 2);
  // The line feed in the path appears as \x0A, which keeps the message on one line.
  EXPECT_EQ(run.err, "relalg-sql: error: cannot use the data folder \"" + folder.path().string() +
                         "/new\\x0Aline\": the script cannot name it, since its path holds a "
                         "control byte\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(unnamed));

  // A refused run writes no data file either.
  std::string refused = writeInput(folder.path(), "union(R,S)\n\nR(a text)\n1\n\nS(a,b)\n1,2\n");
  // Not created beforehand, so its absence after the run shows that the query, a union of one
  // column with two, was refused before the folder was made.
  fs::path other = folder.path() / "other";
  run = runProgram({kProgram, "--data", other.string(), refused}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
