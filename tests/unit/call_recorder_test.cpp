// The page's record of a run's operator calls (web/engine/call_recorder.h), heard through the
// run's CallObserver: what it keeps of each call, and that listening changes nothing of the run.
#include "call_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "console_file.h"
#include "diagnostics/run_checks.h"
#include "model/input_generator.h"
#include "read_file.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

// What a run leaves behind that two runs can be compared by.
struct RunResult {
  std::string standardOutput;
  std::string diagnostics;
  std::string outputFile;
  int status = 0;
};

class CallRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    // In memory where there is such a file system: a few hundred runs write their files.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The random suffix keeps test processes that run at the same time out of each other's files.
    folder_ = base / ("relalg-call-recorder-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the input as relalg does with warnings on, heard by `observer` when given.
  RunResult run(const std::string& input, CallObserver* observer) {
    fs::path in = folder_ / "in.txt";
    fs::path out = folder_ / "out.txt";
    fs::path console = folder_ / "stdout.txt";
    // Every run in a test reuses these paths, so the old output goes first; otherwise a run that
    // stops before writing could be credited with its predecessor's file.
    fs::remove(out);
    {
      // The inner scope closes the stream, and so flushes the input, before the run opens it.
      // Binary mode keeps the bytes as given.
      std::ofstream file(in, std::ios::binary | std::ios::trunc);
      file << input;
    }
    RunResult result;
    std::ostringstream diagnostics;
    {
      // This scope ends the `ConsoleFile` before stdout.txt is read back below.
      ConsoleFile stdoutFile(console.string());
      RunSettings settings;
      settings.warnings = true;
      // Null for a run that nobody listens to.
      settings.observer = observer;
      result.status =
          runRelalg({in.string(), out.string(), false}, stdoutFile.file(), diagnostics, settings);
    }
    result.standardOutput = readFile(console);
    result.diagnostics = diagnostics.str();
    result.outputFile = readFile(out);
    return result;
  }

  // Returns the calls by value because the recorder ends with this function. The status is checked
  // with EXPECT, as gtest's ASSERT macros need a function returning void; a mismatch prints the
  // run's diagnostics.
  std::vector<CallRecorder::Call> calls(const std::string& input, int expectedStatus = 0) {
    CallRecorder recorder;
    RunResult result = run(input, &recorder.observer());
    EXPECT_EQ(result.status, expectedStatus) << result.diagnostics;
    return recorder.calls();
  }

  fs::path folder_;
};

const std::string kEmployees =
    "emp(id int,name text,dept text)\n1,ann,sales\n2,bob,it\n3,cid,sales\n";

TEST_F(CallRecorderTest, KeepsEachCallWithItsPlaceSourcesAndResult) {
  std::string query = "project(select(emp,EQ(dept,sales)),name)";
  // The query opens the input, so an offset in the query is also the recorded position. Calls come
  // in the order they ran, the inner select before the project around it.
  std::vector<CallRecorder::Call> seen = calls(query + "\n\n" + kEmployees);
  ASSERT_EQ(seen.size(), 2u);

  const CallRecorder::Call& select = seen[0];
  EXPECT_EQ(select.keyword, "select");
  EXPECT_EQ(select.arguments, "emp,EQ(dept,sales)");
  EXPECT_EQ(select.keywordPosition, query.find("select"));
  // `find` gives the ")" that closes EQ, at 32; the next one, at 33, closes select.
  EXPECT_EQ(select.closePosition, query.find("))") + 1);
  ASSERT_EQ(select.sources.size(), 1u);
  EXPECT_EQ(select.sources[0].name, "emp");
  EXPECT_EQ(select.sources[0].rows, 3u);
  EXPECT_TRUE(select.returned);
  EXPECT_EQ(select.result, "tabl_1");
  EXPECT_EQ(select.header, "tabl_1(id int,name text,dept text)");
  EXPECT_EQ(select.rows, 2u);
  // Bob's row, in dept it, is dropped; the other two stay whole.
  EXPECT_EQ(select.firstRows, (std::vector<std::string>{"1,ann,sales", "3,cid,sales"}));
  // Time varies between runs, so only its lower bound can be checked.
  EXPECT_GE(select.milliseconds, 0.0);

  const CallRecorder::Call& project = seen[1];
  EXPECT_EQ(project.arguments, "tabl_1,name");  // the inner call's result in its place
  EXPECT_EQ(project.keywordPosition, 0u);
  EXPECT_EQ(project.closePosition, query.size() - 1);
  // The two rows that select kept, not the three of emp.
  EXPECT_EQ(project.sources[0].rows, 2u);
  EXPECT_EQ(project.header, "tabl_2(name text)");
  EXPECT_EQ(project.firstRows, (std::vector<std::string>{"ann", "cid"}));
}

TEST_F(CallRecorderTest, ARenameAndTwoSourcesKeepTheirNamesAndSign) {
  // The rename takes the name "emp" away, so the union finds its second source missing and fails.
  std::vector<CallRecorder::Call> seen =
      calls("union(rename(emp,e(a)),emp)\n\n" + kEmployees, kExitQueryError);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].result, "e");
  // One new name for three columns: only id becomes a, its type kept, and the others stay as they
  // were.
  EXPECT_EQ(seen[0].header, "e(a int,name text,dept text)");
  EXPECT_EQ(seen[0].sign, "");
  EXPECT_EQ(seen[1].sign, " + ");
  ASSERT_EQ(seen[1].sources.size(), 2u);
  EXPECT_EQ(seen[1].sources[0].name, "e");
  EXPECT_EQ(seen[1].sources[0].rows, 3u);
  EXPECT_EQ(seen[1].sources[1].name, "emp");
  // A missing source has no row count at all, which tells it apart from an empty table.
  EXPECT_EQ(seen[1].sources[1].rows, std::nullopt);
  EXPECT_FALSE(seen[1].returned);
  EXPECT_EQ(seen[1].result, "");
}

TEST_F(CallRecorderTest, AFailedCallIsKeptWithoutAResult) {
  std::vector<CallRecorder::Call> seen =
      calls("minus(select(emp,true),nope)\n\n" + kEmployees, kExitQueryError);
  // The failing call is still recorded, after the select that succeeded inside it.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].returned);
  EXPECT_FALSE(seen[1].returned);
  EXPECT_EQ(seen[1].sign, " - ");
  ASSERT_EQ(seen[1].sources.size(), 2u);
  EXPECT_EQ(seen[1].sources[0].rows, 3u);
  EXPECT_EQ(seen[1].sources[1].rows, std::nullopt);
}

TEST_F(CallRecorderTest, KeepsTheFirstRowsInRowOrder) {
  std::string rows;
  // Rows are written from 25 down to 1, so a record that merely kept the input's order would fail.
  for (int i = 25; i >= 1; --i) rows += std::to_string(i) + "\n";
  std::vector<CallRecorder::Call> seen = calls("select(t,true)\n\nt(n int)\n" + rows);
  ASSERT_EQ(seen.size(), 1u);
  // `rows` counts the whole result, while `firstRows` stops at `kShownRows`.
  EXPECT_EQ(seen[0].rows, 25u);
  ASSERT_EQ(seen[0].firstRows.size(), CallRecorder::kShownRows);
  EXPECT_EQ(seen[0].firstRows[0], "1");
  EXPECT_EQ(seen[0].firstRows[1], "10");  // byte order
  EXPECT_EQ(seen[0].firstRows[19], "4");  // 1, 10 to 19, 2, 20 to 25, 3, 4
}

TEST_F(CallRecorderTest, WritesJsonWithTextsByteForByte) {
  // A recorder that heard no run still writes a complete object.
  EXPECT_EQ(CallRecorder().json(), "{\"calls\":[]}");

  CallRecorder recorder;
  // The one value holds a quote, a backslash, a tab, a control byte and a two-byte UTF-8 letter.
  std::string input = "select(t,true)\n\nt(a text)\nq\"b\\s\tc\x01\xc3\xa9\n";
  EXPECT_EQ(run(input, &recorder.observer()).status, kExitSuccess);
  std::string json = recorder.json();
  std::string expectedStart =
      "{\"calls\":[{\"keyword\":\"select\",\"arguments\":\"t,true\",\"from\":0,\"to\":13,"
      "\"sources\":[{\"name\":\"t\",\"rows\":1}],\"sign\":\"\",\"returned\":true,"
      "\"result\":\"tabl_1\",\"header\":\"tabl_1(a text)\",\"rows\":1,\"firstRows\":["
      "\"q\\\"b\\\\s\\u0009c\\u0001\xc3\xa9\"],\"ms\":";
  ASSERT_EQ(json.substr(0, expectedStart.size()), expectedStart);
  ASSERT_EQ(json.substr(json.size() - 3), "}]}");
  // Cuts out the number between the known start and the final "}]}", which closes the call, the
  // list and the object.
  std::string ms = json.substr(expectedStart.size(), json.size() - 3 - expectedStart.size());
  EXPECT_NE(ms.find('.'), std::string::npos) << ms;
  EXPECT_GE(std::stod(ms), 0.0) << ms;
}

// Listening to the calls changes nothing the run writes, on generated inputs over the whole
// language, with the default thresholds and with every fast path on.
TEST_F(CallRecorderTest, ListeningChangesNothingOfTheRun) {
  // Kept for the end of the test: the last seed, 300, is even and leaves every fast path on, which
  // later tests in this process would inherit.
  Tuning saved = tuning();
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    // Odd seeds run with the saved thresholds, even ones with every fast path. Both runs of a seed
    // share one setting, so the observer is the only difference between them.
    setTuning(seed % 2 == 0 ? Tuning::everyFastPath() : saved);
    std::string input = generateInput(seed).file;
    RunResult plain = run(input, nullptr);
    CallRecorder recorder;
    RunResult heard = run(input, &recorder.observer());
    EXPECT_EQ(plain.standardOutput, heard.standardOutput) << "seed " << seed;
    EXPECT_EQ(plain.diagnostics, heard.diagnostics) << "seed " << seed;
    EXPECT_EQ(plain.outputFile, heard.outputFile) << "seed " << seed;
    EXPECT_EQ(plain.status, heard.status) << "seed " << seed;
    // A keyword must stand before its closing parenthesis in generated queries too.
    for (const CallRecorder::Call& call : recorder.calls())
      EXPECT_LT(call.keywordPosition, call.closePosition) << "seed " << seed;
  }
  // The loop uses only EXPECT checks, so a mismatch does not return early and skip this.
  setTuning(saved);
}

}  // namespace
