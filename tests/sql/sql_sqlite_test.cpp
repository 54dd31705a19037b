// relalg-sql on SQLite, in-process: random inputs over the whole language, the bundled examples
// and the end-to-end fixtures, each exported and run on a fresh database, must print relalg's
// rows or stop as relalg stops; cases that SQL cannot say are refused.
#include <gtest/gtest.h>

#include <iostream>

#include "sql/case_check.h"
#include "sql/random_input.h"
#include "sql/sqlite_script.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr int kSeeds = 30;
constexpr int kCasesPerSeed = 100;
constexpr int kFailuresShown = 3;  // per test, so that one fault does not flood the log

// Runs one input through relalg, relalg-sql and SQLite; returns the verdict, and on kFailed a
// description of the case in `problem`.
Verdict checkOnSqlite(const std::string& input, const fs::path& folder, std::string& problem,
                      ProgramRun& sql) {
  ProgramRun relalg = runRelalgOn(input, folder);
  sql = runRelalgSqlOn(input, folder, Dialect::kSqlite);
  Verdict verdict = judgeExport(relalg, sql, problem);
  if (verdict == Verdict::kSameRows) {
    EngineOutput engine = runOnSqlite(sql.out);
    verdict = judgeRows(relalg, engine.rows, engine.error, problem);
  }
  if (verdict == Verdict::kFailed)
    problem = "input:\n" + visible(input) + "\nscript:\n" + visible(sql.out) + "\n" + problem;
  return verdict;
}

class RandomCasesOnSqlite : public testing::TestWithParam<int> {};

TEST_P(RandomCasesOnSqlite, SameRowsAsRelalgOrRefused) {
  RunFolder folder("relalg-sql-sqlite");
  RandomInput inputs(0x5a1000u + static_cast<std::uint64_t>(GetParam()), true);
  Tally tally;
  for (int i = 0; i < kCasesPerSeed && tally.failed < kFailuresShown; ++i) {
    std::string input = inputs.next(), problem;
    ProgramRun sql;
    Verdict verdict = checkOnSqlite(input, folder.path(), problem, sql);
    tally.add(verdict, sql);
    if (verdict == Verdict::kFailed) ADD_FAILURE() << "case " << i << "\n" << problem;
  }
  std::cout << "seed " << GetParam() << ": " << tally.summary() << "\n";
  // Most cases must run: a translation that refuses nearly everything checks nothing.
  EXPECT_GE(tally.sameRows, kCasesPerSeed / 2) << tally.summary();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCasesOnSqlite, testing::Range(1, kSeeds + 1));

std::vector<fs::path> inputsUnder(const fs::path& root, const std::string& fileName) {
  std::vector<fs::path> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && (fileName.empty() ? entry.path().extension() == ".txt"
                                                     : entry.path().filename() == fileName))
      paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(ExamplesOnSqlite, EveryExamplePrintsRelalgsRows) {
  RunFolder folder("relalg-sql-examples");
  std::vector<fs::path> examples = inputsUnder(fs::path(RELALG_SOURCE_DIR) / "examples", "");
  ASSERT_FALSE(examples.empty());
  for (const fs::path& path : examples) {
    std::string problem;
    ProgramRun sql;
    EXPECT_EQ(checkOnSqlite(readFile(path), folder.path(), problem, sql), Verdict::kSameRows)
        << path << "\n"
        << problem << sql.err;
  }
}

// The end-to-end fixtures hold the language's corner cases: each either prints relalg's rows,
// stops with relalg's own error, or is refused.
TEST(FixturesOnSqlite, EveryFixtureAgreesWithRelalgOrIsRefused) {
  RunFolder folder("relalg-sql-fixtures");
  Tally tally;
  for (const fs::path& path :
       inputsUnder(fs::path(RELALG_TEST_DATA) / "e2e" / "cases", "input.txt")) {
    std::string problem;
    ProgramRun sql;
    Verdict verdict = checkOnSqlite(readFile(path), folder.path(), problem, sql);
    tally.add(verdict, sql);
    EXPECT_NE(verdict, Verdict::kFailed) << path << "\n" << problem;
  }
  std::cout << "fixtures: " << tally.summary() << "\n";
}

}  // namespace
