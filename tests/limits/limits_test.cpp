// Runs the built program on inputs at and beyond the sizes people meet: nesting 100 000 levels
// deep, a line of 100 MB, 10 000 columns, NUL and high bytes, files of only commas or only
// parentheses, binary noise, a product far too big for memory. Each run must end by itself
// within a time limit with the result the program defines, or with a diagnostic and exit status
// 1 or 2; never with a signal, a hang or a sanitizer report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "memory/address_sanitizer.h"
#include "memory/large_allocator.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr int kDeep = 100000;

std::string repeat(std::string_view text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content;
  std::error_code error;
  std::uintmax_t size = fs::file_size(path, error);
  if (!in || error) return content;
  content.resize(size);
  in.read(content.data(), static_cast<std::streamsize>(size));
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

// At most `limit` bytes of a text, bytes outside printable ASCII as \xNN.
std::string shown(std::string_view text, std::size_t limit = 400) {
  static const char kHex[] = "0123456789abcdef";
  std::string result;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || (byte >= 0x20 && byte < 0x7f && byte != '\\')) {
      result += static_cast<char>(byte);
    } else {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    }
  }
  if (text.size() > limit) result += "... (" + std::to_string(text.size()) + " bytes)";
  return result;
}

// Whether a file holds exactly `head` followed by `tail`. It is read in pieces, so that files of
// hundreds of MB are compared without a copy in memory; a difference is shown where it starts.
testing::AssertionResult fileHolds(const fs::path& path, std::string_view head,
                                   std::string_view tail = {}) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return testing::AssertionFailure() << path << " cannot be read";
  const std::size_t expectedSize = head.size() + tail.size();
  auto expectedFrom = [&](std::size_t at, std::size_t length) {
    std::string text;
    if (at < head.size()) text = head.substr(at, length);
    if (text.size() < length && at + text.size() >= head.size())
      text += tail.substr(at + text.size() - head.size(), length - text.size());
    return text;
  };
  std::vector<char> chunk(std::size_t{1} << 20);
  std::size_t at = 0;  // bytes of the file compared so far
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::string_view data(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (data.empty()) break;
    std::string expected = expectedFrom(at, data.size());
    if (data != expected) {
      std::size_t i = 0;
      while (i < data.size() && i < expected.size() && data[i] == expected[i]) ++i;
      return testing::AssertionFailure()
             << path.filename() << " differs from byte " << at + i
             << " on\n  actual:   " << shown(data.substr(i), 120)
             << "\n  expected: " << shown(std::string_view(expected).substr(i), 120);
    }
    at += data.size();
  }
  if (at != expectedSize)
    return testing::AssertionFailure()
           << path.filename() << " ends after " << at << " bytes, expected " << expectedSize
           << "; missing: " << shown(expectedFrom(at, 120));
  return testing::AssertionSuccess();
}

// The echo of an input file: every non-empty line, a carriage return before a line feed
// dropped, each run of empty lines as one, and always exactly one empty line at the end.
std::string echoOf(std::string_view input) {
  std::string echo;
  echo.reserve(input.size() + 2);
  int blankRun = 0;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t feed = input.find('\n', start);
    std::size_t end = feed == std::string_view::npos ? input.size() : feed;
    std::string_view line = input.substr(start, end - start);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty()) {
      if (++blankRun == 1) echo += '\n';
    } else {
      blankRun = 0;
      echo += line;
      echo += '\n';
    }
    start = end + 1;
  }
  if (blankRun == 0) echo += '\n';
  return echo;
}

struct RunResult {
  bool timedOut = false;
  int signal = 0;   // the signal that ended the run, or 0
  int status = -1;  // the exit status, when it exited
  long peakKiB = 0;
  std::string err;
  fs::path stdoutPath, outputPath;
  std::string out() const { return readFile(stdoutPath); }
  std::string output() const { return readFile(outputPath); }
};

// A temporary folder for one run, removed afterwards.
class Workspace {
 public:
  Workspace() {
    char pattern[] = "/tmp/relalg-limits-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::permissions(path_ / "in.txt", fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const fs::path& path() const { return path_; }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }

  // Runs the program in the folder as "relalg in.txt out.txt", standard output and standard
  // error into files, stopping it after the time limit. A non-zero `addressSpaceBytes` caps
  // the program's address space.
  RunResult run(rlim_t addressSpaceBytes = 0) const {
    RunResult result;
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      if (chdir(path_.c_str()) != 0) _exit(127);
      int in = open("/dev/null", O_RDONLY);
      int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) _exit(127);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (addressSpaceBytes != 0) {
        rlimit limit{addressSpaceBytes, addressSpaceBytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
      }
      execl(RELALG_BINARY, RELALG_BINARY, "in.txt", "out.txt", static_cast<char*>(nullptr));
      _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    rusage usage{};
    for (;;) {
      pid_t done = wait4(child, &status, WNOHANG, &usage);
      if (done == child) break;
      if (std::chrono::steady_clock::now() > deadline) {
        result.timedOut = true;
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peakKiB = usage.ru_maxrss;
    result.err = readFile(path_ / "stderr");
    result.stdoutPath = path_ / "stdout";
    result.outputPath = path_ / "out.txt";
    return result;
  }

 private:
  fs::path path_;
};

// Whether standard error holds only diagnostics: lines that start with "relalg: error: " or
// "relalg: warning: ", the query lines under them (two spaces first) and the usage line; and an
// error exactly when `failed`.
bool onlyDiagnostics(const std::string& err, bool failed) {
  bool error = false;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) return false;  // every diagnostic line ends with a line feed
    std::string_view line(err.data() + start, end - start);
    if (line.starts_with("relalg: error: ")) {
      error = true;
    } else if (!line.starts_with("relalg: warning: ") && !line.starts_with("  ") &&
               !line.starts_with("usage: ")) {
      return false;
    }
    start = end + 1;
  }
  return error == failed;
}

// The run ended by itself: exit status 0, 1 or 2, no sanitizer report, standard error holding
// warnings at most on success and an error otherwise, standard output empty when the run
// failed.
testing::AssertionResult endedCleanly(const RunResult& run) {
  auto failure = [&](const std::string& what) {
    return testing::AssertionFailure() << what << "\nstandard error:\n" << shown(run.err, 2000);
  };
  if (run.timedOut) return failure("did not end within the time limit");
  if (run.signal != 0) return failure("ended by signal " + std::to_string(run.signal));
  if (run.status < 0 || run.status > 2) return failure("exit status " + std::to_string(run.status));
  if (run.err.find("Sanitizer") != std::string::npos ||
      run.err.find("runtime error") != std::string::npos)
    return failure("sanitizer report");
  if (run.status == 0 && !onlyDiagnostics(run.err, false))
    return failure("errors or other text on success");
  if (run.status != 0 && !onlyDiagnostics(run.err, true))
    return failure("no diagnostic for exit status " + std::to_string(run.status));
  if (run.status != 0 && fs::file_size(run.stdoutPath) != 0)
    return failure("standard output after an error:\n" + shown(run.out()));
  return testing::AssertionSuccess();
}

// ---- Inputs with a defined outcome ----

struct Expectation {
  std::string input;
  int status = 0;
  std::string result;      // status 0: the result table, on standard output and after the echo
  std::string diagnostic;  // status != 0: text that standard error holds
};

struct LimitCase {
  std::string name;
  std::function<Expectation()> make;
};

const std::string kSmallTable = "R(a text,b text)\n1,1\n1,2\nx,x\n";

Expectation query(std::string query, std::string result) {
  return {query + "\n\n" + kSmallTable, 0, std::move(result), ""};
}

Expectation failingQuery(std::string query, std::string diagnostic) {
  return {query + "\n\n" + kSmallTable, 1, "", std::move(diagnostic)};
}

Expectation longRow() {
  // One row line of 100 MB: two values of 50 MB that differ in their last byte.
  auto appendRow = [](std::string& text) {
    text.append(50u << 20, 'v');
    text += ',';
    text.append((50u << 20) - 1, 'v');
    text += "w\n";
  };
  Expectation expected{"select(R,NEQ(a,b))\n\nR(a text,b text)\n1,1\n", 0,
                       "tabl_1(a text,b text)\n", ""};
  expected.input.reserve(expected.input.size() + (100u << 20) + 2);
  expected.result.reserve(expected.result.size() + (100u << 20) + 2);
  appendRow(expected.input);
  appendRow(expected.result);
  return expected;
}

Expectation wideTable() {
  // 10 000 columns c0..c9999; in the row numbered 1 the last value equals the first.
  constexpr int kColumns = 10000;
  std::string input = "project(select(R,EQ(c9999,c0)),c9999,c5000,c0)\n\nR(";
  for (int c = 0; c < kColumns; ++c) input += (c > 0 ? ",c" : "c") + std::to_string(c) + " int";
  input += ")\n";
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (c > 0) input += ',';
      input += r == 1 && c == kColumns - 1 ? "1_0" : std::to_string(r) + "_" + std::to_string(c);
    }
    input += '\n';
  }
  return {input, 0, "tabl_2(c0 int,c5000 int,c9999 int)\n1_0,1_5000,1_0\n", ""};
}

using namespace std::string_literals;

// A table whose name, columns and rows hold NUL bytes and bytes >= 0x80.
const std::string kOddTable = "T\0\xff(a\0 text,\x80z text)\nx\0,\xff\n\0,\0\n\xe9,\xe9\n"s;

std::vector<LimitCase> limitCases() {
  return {
      {"query_select_nested_100000_deep",
       [] {
         return query(repeat("select(", kDeep) + "R" + repeat(",true)", kDeep),
                      "tabl_100000(a text,b text)\n1,1\n1,2\nx,x\n");
       }},
      {"query_project_nested_100000_deep",
       [] {
         return query(repeat("project(", kDeep) + "R" + repeat(",a)", kDeep),
                      "tabl_100000(a text)\n1\nx\n");
       }},
      {"query_union_nested_100000_deep",
       [] {
         return query(repeat("union(R,", kDeep) + "R" + repeat(")", kDeep),
                      "tabl_100000(a text,b text)\n1,1\n1,2\nx,x\n");
       }},
      {"query_unclosed_calls_100000_deep",
       [] { return query(repeat("select(", kDeep) + "R", "R(a text,b text)\n1,1\n1,2\nx,x\n"); }},
      {"query_other_call_nested_100000_deep",
       [] {
         return failingQuery(repeat("f(", kDeep) + "R" + repeat(")", kDeep),
                             "relalg: error: \"f\" is not an operator");
       }},
      {"query_stray_closes_100000",
       [] {
         return failingQuery("R" + repeat(")", kDeep), "relalg: error: \")\" closes no open call");
       }},
      {"condition_not_nested_100000_deep",
       [] {
         return query("select(R," + repeat("NOT(", kDeep) + "EQ(a,b)" + repeat(")", kDeep) + ")",
                      "tabl_1(a text,b text)\n1,1\nx,x\n");
       }},
      {"condition_and_nested_100000_deep",
       [] {
         return query(
             "select(R," + repeat("AND(true,", kDeep) + "NEQ(a,b)" + repeat(")", kDeep) + ")",
             "tabl_1(a text,b text)\n1,2\n");
       }},
      {"condition_other_call_nested_100000_deep",
       [] {
         return query("select(R," + repeat("f(", kDeep) + "a" + repeat(")", kDeep) + ")",
                      "tabl_1(a text,b text)\n");
       }},
      {"condition_calls_after_a_call_half_a_million",
       [] {
         // Every "(" after the first ")" opens a call whose name is all the text before it.
         return query("select(R,EQ(a,a)" + repeat("()", 1u << 19) + ")", "tabl_1(a text,b text)\n");
       }},
      {"row_line_of_100_mb", longRow},
      {"crlf_line_ends_on_a_million_rows",
       [] {
         // Every line ends in "\r\n": reading must stay linear in the number of lines.
         std::string input = "select(R,EQ(a,b))\r\n\r\nR(a text,b text)\r\n";
         for (int i = 0; i < 1000000; ++i) {
           input += 'r';
           input += std::to_string(i);
           input += ",y\r\n";
         }
         input += "x,x\r\n";
         return Expectation{input, 0, "tabl_1(a text,b text)\nx,x\n", ""};
       }},
      {"table_of_10000_columns", wideTable},
      {"nul_and_high_bytes_compare_columns",
       [] {
         return Expectation{"select(T\0\xff,EQ(a\0,\x80z))\n\n"s + kOddTable, 0,
                            "tabl_1(a\0 text,\x80z text)\n\0,\0\n\xe9,\xe9\n"s, ""};
       }},
      {"nul_and_high_bytes_compare_literal",
       [] {
         return Expectation{"select(T\0\xff,OR(EQ(a\0,x\0),GT(\x80z,\xe0)))\n\n"s + kOddTable, 0,
                            "tabl_1(a\0 text,\x80z text)\nx\0,\xff\n\xe9,\xe9\n"s, ""};
       }},
      {"nul_and_high_bytes_project",
       [] {
         return Expectation{"project(T\0\xff,\x80z)\n\n"s + kOddTable, 0,
                            "tabl_1(\x80z text)\n\0\n\xe9\n\xff\n"s, ""};
       }},
      {"nul_in_query_names_no_table",
       [] {
         return Expectation{"T\0\n\n"s + kOddTable, 1, "", "relalg: error: the query's result"};
       }},
      {"only_commas",
       [] {
         return Expectation{repeat(",", 1u << 20), 1, "", "relalg: error: the query's result"};
       }},
      {"only_commas_in_lines",
       [] {
         return Expectation{
             repeat(repeat(",", 1000) + "\n", 1000) + "\n" + repeat(repeat(",", 1000) + "\n", 1000),
             1, "", "relalg: error: the query's result"};
       }},
      {"only_opening_parentheses",
       [] {
         return Expectation{repeat("(", 1u << 20), 1, "",
                            "relalg: error: \"(\" at column 1 is never closed"};
       }},
      {"only_closing_parentheses",
       [] {
         return Expectation{repeat(")", 1u << 20), 1, "",
                            "relalg: error: \")\" closes no open call"};
       }},
      {"only_balanced_parentheses",
       [] {
         return Expectation{
             repeat("(", kDeep) + repeat(")", kDeep) + "\n" + repeat("()", 1u << 19) + "\n", 1, "",
             "relalg: error: a \"(\" with no operator before it"};
       }},
  };
}

// Names the case in test listings.
void PrintTo(const LimitCase& limitCase, std::ostream* out) {
  *out << limitCase.name;
}

class LimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitsTest, EndsWithTheDefinedOutcome) {
  Expectation expected = GetParam().make();
  Workspace workspace;
  workspace.write("in.txt", expected.input);
  RunResult run = workspace.run();
  ASSERT_TRUE(endedCleanly(run));
  ASSERT_EQ(run.status, expected.status) << shown(run.err);
  EXPECT_TRUE(fileHolds(run.stdoutPath, expected.result));
  EXPECT_TRUE(fileHolds(run.outputPath, echoOf(expected.input), expected.result));
  if (expected.status != 0) {
    EXPECT_NE(run.err.find(expected.diagnostic), std::string::npos)
        << "expected in standard error: " << shown(expected.diagnostic)
        << "\ngot: " << shown(run.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, LimitsTest, testing::ValuesIn(limitCases()),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                           return info.param.name;
                         });

// ---- Noise ----

// Random bytes, and random pieces of the language's own vocabulary, which reach deeper into the
// query and condition scans than uniform noise does.
std::string noise(std::uint64_t seed, bool vocabulary) {
  static const std::vector<std::string> kPieces = {
      "(",          ")",     ",",       "\n",       "\n\n",   "\r\n",   " ",
      "R",          "S",     "a",       "b",        "true",   "false",  "\0"s,
      "\x80",       "\xff",  "select(", "project(", "union(", "minus(", "product(",
      "rename(",    "EQ(",   "LT(",     "NOT(",     "AND(",   "OR(",    "R(a int,b int)\n",
      "S(b int)\n", "1,2\n", "x\n"};
  std::mt19937_64 random(seed);
  std::string text;
  while (text.size() < (1u << 20)) {
    if (vocabulary) {
      text += kPieces[random() % kPieces.size()];
    } else {
      text += static_cast<char>(random() & 0xff);
    }
  }
  return text;
}

TEST(LimitsNoiseTest, RandomFilesEndWithAResultOrADiagnostic) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    for (bool vocabulary : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (vocabulary ? ", vocabulary" : ", bytes"));
      std::string input = noise(seed, vocabulary);
      Workspace workspace;
      workspace.write("in.txt", input);
      RunResult run = workspace.run();
      ASSERT_TRUE(endedCleanly(run));
      EXPECT_LE(run.status, 1);
      // Whatever the outcome, the echo is complete. After it comes the result table (which
      // may be another table of the same name than the one on standard output: the file takes
      // the first table of a name, standard output the last) or nothing.
      std::string echo = echoOf(input);
      std::string output = run.output();
      EXPECT_EQ(output.compare(0, echo.size(), echo), 0) << shown(output.substr(0, 2000));
      std::string fileResult = output.substr(std::min(echo.size(), output.size()));
      if (run.status == 0) {
        std::string out = run.out();
        EXPECT_EQ(fileResult.substr(0, fileResult.find('(')), out.substr(0, out.find('(')));
      } else {
        EXPECT_EQ(fileResult, "");
      }
    }
  }
}

// ---- Memory ----

// Two tables of 100 000 rows: their product would hold 10^10 rows, far more than any machine's
// memory. The program must refuse before it allocates, naming both row counts.
TEST(LimitsMemoryTest, OversizedProductIsRefusedBeforeAllocating) {
  if (physicalMemoryBytes() == static_cast<std::size_t>(-1))
    GTEST_SKIP() << "this build cannot ask the system for the size of memory";
  std::string input = "product(A,B)\n\nA(a text)\n";
  for (int i = 0; i < 100000; ++i) input += "a-row-number-" + std::to_string(1000000 + i) + "\n";
  input += "\nB(b text)\n";
  for (int i = 0; i < 100000; ++i) input += "b-row-number-" + std::to_string(1000000 + i) + "\n";
  Workspace workspace;
  workspace.write("in.txt", input);
  RunResult run = workspace.run();
  ASSERT_TRUE(endedCleanly(run));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("\"A\" (100000 rows)"), std::string::npos) << shown(run.err);
  EXPECT_NE(run.err.find("\"B\" (100000 rows)"), std::string::npos) << shown(run.err);
  EXPECT_TRUE(fileHolds(run.outputPath, echoOf(input)));
  // The input and its tables take a few MB; the product itself would take hundreds of GB.
  EXPECT_LT(run.peakKiB, 1024 * 1024) << "peak memory " << run.peakKiB << " KiB";
}

// A product that passes the check against physical memory but not the address-space limit the
// run gets: the allocation fails, and that must end as a diagnostic too. (Skipped under
// AddressSanitizer, which cannot run in a small address space.)
TEST(LimitsMemoryTest, FailedAllocationIsADiagnostic) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
  std::string input = "product(A,B)\n\nA(a text)\n";
  for (int i = 0; i < 8000; ++i) input += "a-row-" + std::to_string(100000 + i) + "\n";
  input += "\nB(b text)\n";
  for (int i = 0; i < 8000; ++i) input += "b-row-" + std::to_string(100000 + i) + "\n";
  Workspace workspace;
  workspace.write("in.txt", input);
  RunResult run = workspace.run(rlim_t{1} << 30);  // 1 GiB; the product needs about 2.5 GB
  ASSERT_TRUE(endedCleanly(run));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("memory"), std::string::npos) << shown(run.err);
  EXPECT_TRUE(fileHolds(run.outputPath, echoOf(input)));
}

// ---- Files ----

// The input is reported, and no output file is made.
TEST(LimitsFileTest, UnreadableInputIsReportedAndKept) {
  const std::string input = "R\n\n" + kSmallTable;
  Workspace workspace;
  workspace.write("in.txt", input);
  fs::permissions(workspace.path() / "in.txt", fs::perms::none);
  if (access((workspace.path() / "in.txt").c_str(), R_OK) == 0)
    GTEST_SKIP() << "the input stays readable for this user (root)";
  RunResult run = workspace.run();
  ASSERT_TRUE(endedCleanly(run));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("relalg: error: cannot read input file \"in.txt\": Permission denied"),
            std::string::npos)
      << shown(run.err);
  EXPECT_FALSE(fs::exists(run.outputPath));
  fs::permissions(workspace.path() / "in.txt", fs::perms::owner_read);
  EXPECT_EQ(readFile(workspace.path() / "in.txt"), input);
}

}  // namespace
