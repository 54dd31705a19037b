// relalg-sql's --data on large tables: an input of two tables of a million rows each, exported
// for each engine with its rows in data files, run by the engine as a user would run it (the
// sqlite3 shell, DuckDB's Node package, psql on a server of the test's own) and compared with
// relalg's rows. Slow, so it carries the CTest label "slow" and runs by `make test-sql-large`,
// not by `make test`. It prints how long each step took; nothing is asserted about time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>

#include "sql/postgres_server.h"
#include "sql/program_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRows = 1000000;

// Two tables of kRows rows, keys shared by about half of them, values with spaces, quotes and
// letters beyond ASCII; the query uses every operator but product.
std::string largeInput() {
  std::mt19937_64 random(20261217);
  auto word = [&](std::size_t length) {
    static const std::string kLetters[] = {"a", "b", "c", "x",  "y",
                                           "Z", " ", "'", "\"", "\xc3\xa9"};
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kLetters[random() % 10];
    return text;
  };
  std::string text =
      "project(union(select(R,LT(a,c)),rename(minus(S,R),T(k,a,b))),b,k)\n\n"
      "R(k text,a text,b text)\n";
  for (std::size_t i = 0; i < kRows; ++i)
    text += std::to_string(random() % (2 * kRows)) + "," + word(3) + "," + word(6) + "\n";
  text += "\nS(k text,a text,b text)\n";
  for (std::size_t i = 0; i < kRows; ++i)
    text += std::to_string(random() % (2 * kRows)) + "," + word(3) + "," + word(6) + "\n";
  return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class LargeData : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new RunFolder("relalg-sql-large");
    input_ = new std::string(largeInput());
    auto start = std::chrono::steady_clock::now();
    ProgramRun relalg = runRelalgOn(*input_, folder_->path());
    ASSERT_EQ(relalg.status, 0) << relalg.err;
    expected_ = new std::string(resultRows(relalg));
    std::cout << "input " << input_->size() / 1000000 << " MB, result "
              << expected_->size() / 1000000 << " MB; relalg " << secondsSince(start) << " s\n";
  }
  static void TearDownTestSuite() {
    delete expected_;
    delete input_;
    delete folder_;
  }

  // Exports for the dialect with --data; returns the script's path.
  static fs::path exportWithData(Dialect dialect, const std::string& name) {
    fs::path work = folder_->path() / name;
    fs::create_directories(work);
    auto start = std::chrono::steady_clock::now();
    ProgramRun sql = runRelalgSqlOn(*input_, work, dialect, (work / "data").string());
    EXPECT_EQ(sql.status, 0) << sql.err;
    std::cout << name << ": relalg-sql --data " << secondsSince(start) << " s, script "
              << sql.out.size() << " bytes\n";
    return work / "script.sql";
  }

  static void expectRows(const std::string& name, const ProgramRun& engine,
                         std::chrono::steady_clock::time_point start) {
    std::cout << name << ": the engine ran the script in " << secondsSince(start) << " s\n";
    EXPECT_EQ(engine.status, 0) << engine.err;
    EXPECT_TRUE(engine.out == *expected_)
        << name << " printed " << engine.out.size() << " bytes, relalg " << expected_->size();
  }

  static RunFolder* folder_;
  static std::string* input_;
  static std::string* expected_;
};

RunFolder* LargeData::folder_ = nullptr;
std::string* LargeData::input_ = nullptr;
std::string* LargeData::expected_ = nullptr;

TEST_F(LargeData, Sqlite) {
  if (std::system("sqlite3 -version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the sqlite3 shell is not installed (Debian: sqlite3)";
  fs::path script = exportWithData(Dialect::kSqlite, "sqlite");
  auto start = std::chrono::steady_clock::now();
  expectRows("sqlite", runProgram({"sqlite3"}, script.parent_path(), script.string()), start);
}

TEST_F(LargeData, DuckDb) {
  fs::path runner = fs::path(RELALG_SOURCE_DIR) / "tests" / "sql" / "duckdb";
  if (!fs::exists(runner / "node_modules" / "@duckdb" / "node-api" / "package.json"))
    GTEST_SKIP() << "DuckDB's Node package is not installed: `make deps` installs it";
  fs::path script = exportWithData(Dialect::kDuckdb, "duckdb");
  auto start = std::chrono::steady_clock::now();
  ProgramRun node =
      runProgram({"node", (runner / "run_scripts.mjs").string(), script.parent_path().string()},
                 script.parent_path());
  ASSERT_EQ(node.status, 0) << node.err;
  fs::path err = script.parent_path() / "script.err";
  ProgramRun engine{0, readFile(script.parent_path() / "script.out"),
                    fs::exists(err) ? readFile(err) : ""};
  if (!engine.err.empty()) engine.status = 1;
  expectRows("duckdb", engine, start);
}

TEST_F(LargeData, Postgres) {
  std::optional<fs::path> programs = PostgresServer::findPrograms();
  if (!programs) GTEST_SKIP() << "PostgreSQL's server is not installed (Debian: postgresql)";
  fs::path script = exportWithData(Dialect::kPostgres, "postgres");
  PostgresServer server(*programs);
  std::vector<std::string> arguments = server.psql();
  arguments.push_back("-f");
  arguments.push_back(script.string());
  auto start = std::chrono::steady_clock::now();
  expectRows("postgres", runProgram(arguments, script.parent_path()), start);
}

}  // namespace
