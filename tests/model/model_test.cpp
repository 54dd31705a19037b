// The plain model against the settled behaviours: every end-to-end fixture that runs
// `relalg in.txt out.txt` on an input file of its own must come out of the model byte for byte
// as the fixture expects (standard output, output file, exit status). The shared acceptance
// cases next to the checkout are checked the same way when they are there.
//
// Also checks what the model's row order rests on: std::string compares as unsigned bytes, a
// proper prefix first.
#include "model/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/input_generator.h"
#include "read_file.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

// The folders of `root` that the model covers: an input file, the default two arguments, no
// links, no extra files and no special permissions, status 0 or 1.
std::vector<fs::path> modelledCases(const fs::path& root) {
  std::vector<fs::path> cases;
  if (!fs::is_directory(root)) return cases;
  for (const auto& entry : fs::directory_iterator(root)) {
    const fs::path& folder = entry.path();
    if (!fs::exists(folder / "input.txt") || !fs::exists(folder / "expected_output")) continue;
    if (fs::exists(folder / "links") || fs::exists(folder / "extra") ||
        fs::exists(folder / "input_mode")) {
      continue;
    }
    if (fs::exists(folder / "args") && readFile(folder / "args") != "in.txt\nout.txt\n") continue;
    std::string status =
        fs::exists(folder / "expected_status") ? readFile(folder / "expected_status") : "0\n";
    if (status != "0\n" && status != "1\n") continue;
    cases.push_back(folder);
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

void expectModelMatches(const std::vector<fs::path>& cases) {
  for (const fs::path& folder : cases) {
    SCOPED_TRACE(folder.filename().string());
    ModelRun run = runModel(readFile(folder / "input.txt"));
    int status = fs::exists(folder / "expected_status")
                     ? std::stoi(readFile(folder / "expected_status"))
                     : 0;
    EXPECT_TRUE(run.modelled);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.standardOutput, readFile(folder / "expected_stdout"));
    EXPECT_EQ(run.outputFile, readFile(folder / "expected_output"));
  }
}

TEST(Model, MatchesTheEndToEndFixtures) {
  std::vector<fs::path> cases = modelledCases(fs::path(RELALG_TEST_DATA) / "e2e" / "cases");
  ASSERT_FALSE(cases.empty());
  expectModelMatches(cases);
}

TEST(Model, MatchesTheSharedAcceptanceCases) {
  fs::path root = fs::path(RELALG_TEST_DATA) / ".." / ".." / "shared" / "acceptance" / "cases";
  std::vector<fs::path> cases = modelledCases(root);
  if (cases.empty()) GTEST_SKIP() << "no shared acceptance cases next to the checkout";
  expectModelMatches(cases);
}

TEST(Model, StringOrderIsUnsignedBytesWithPrefixesFirst) {
  std::set<std::string> rows = {"b",  "a,", "a",    "\xe9", "z", "a b", "A", std::string(1, '\0'),
                                "10", "9",  "\x7f", "\x80"};
  std::vector<std::string> expected = {
      std::string(1, '\0'), "10", "9", "A", "a", "a b", "a,", "b", "z", "\x7f", "\x80", "\xe9"};
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end()), expected);
}

TEST(Model, GivesUpOnAProductPastTheBudget) {
  std::string input = "product(T,T)\n\nT(a int)\n1\n2\n3\n";
  EXPECT_TRUE(runModel(input, 9).modelled);
  EXPECT_FALSE(runModel(input, 8).modelled);
}

// A join counts the pairs it keeps against the same budget: here 2 x 2 pairs share k = 1.
TEST(Model, GivesUpOnAJoinPastTheBudget) {
  std::string input =
      "join(A,B)\n\nA(k int,x int)\n1,1\n1,2\n2,3\n\nB(k int,y int)\n1,5\n1,6\n3,7\n";
  ModelRun run = runModel(input, 4);
  EXPECT_TRUE(run.modelled);
  EXPECT_EQ(run.standardOutput, "tabl_1(k int,x int,y int)\n1,1,5\n1,1,6\n1,2,5\n1,2,6\n");
  EXPECT_FALSE(runModel(input, 3).modelled);
}

}  // namespace

// The differential test names failing inputs by seed, so a seed must give the same input on
// every run; and its strength rests on what the inputs reach, so check that they still reach
// the corners they are made for, and that most of them run while some fail.
TEST(InputGenerator, IsDeterministicAndReachesTheCornersOfTheLanguage) {
  constexpr int kInputs = 2000;
  auto has = [](const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  };
  std::vector<std::string> callNames = {"select(",  "project(", "union(",  "minus(", "intersect(",
                                        "product(", "join(",    "rename(", "EQ(",    "NEQ(",
                                        "LT(",      "LTE(",     "GT(",     "GTE(",   "AND(",
                                        "OR(",      "NOT("};
  std::vector<int> callSeen(callNames.size());
  int crlf = 0, noFinalFeed = 0, blankRun = 0, derivedLikeInput = 0, highBytes = 0, nulBytes = 0,
      ran = 0, failed = 0;
  for (int seed = 1; seed <= kInputs; ++seed) {
    GeneratedInput input = generateInput(seed);
    ASSERT_EQ(input.file, generateInput(seed).file) << "seed " << seed;
    const std::string& file = input.file;
    for (std::size_t i = 0; i < callNames.size(); ++i) {
      callSeen[i] += has(input.query, callNames[i]) ? 1 : 0;
    }
    crlf += has(file, "\r\n") ? 1 : 0;
    noFinalFeed += !file.empty() && file.back() != '\n' ? 1 : 0;
    blankRun += has(file, "\n\n\n") || has(file, "\r\n\r\n\r\n") ? 1 : 0;
    derivedLikeInput += has(file, "\ntabl_") ? 1 : 0;
    highBytes += has(file, "\xff") || has(file, "\xc3\xa9") ? 1 : 0;
    nulBytes += has(file, std::string(1, '\0')) ? 1 : 0;
    (runModel(file).status == 0 ? ran : failed) += 1;
  }
  for (std::size_t i = 0; i < callNames.size(); ++i) {
    EXPECT_GT(callSeen[i], kInputs / 20) << callNames[i];
  }
  EXPECT_GT(crlf, kInputs / 20);
  EXPECT_GT(noFinalFeed, kInputs / 20);
  EXPECT_GT(blankRun, kInputs / 20);
  EXPECT_GT(derivedLikeInput, kInputs / 10);
  EXPECT_GT(highBytes, kInputs / 4);
  EXPECT_GT(nulBytes, kInputs / 20);
  EXPECT_GT(ran, kInputs * 7 / 10);
  EXPECT_GT(failed, kInputs / 20);
}
