// relalg-sql on DuckDB, through its Node package (installed by `make deps` with npm ci from the
// lock file in tests/sql/duckdb): the focused cases, the examples and a few hundred random
// inputs, with the rows in the script and in data files, must print relalg's rows.
#include <gtest/gtest.h>

#include <iostream>

#include "sql/engine_cases.h"
#include "sql/program_run.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

const fs::path kRunner = fs::path(RELALG_SOURCE_DIR) / "tests" / "sql" / "duckdb";

TEST(DuckDb, ScriptsPrintRelalgsRows) {
  if (std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "Node is not installed, so DuckDB's Node package cannot run (Debian: nodejs)";
  if (!fs::exists(kRunner / "node_modules" / "@duckdb" / "node-api" / "package.json"))
    GTEST_SKIP() << "DuckDB's Node package is not installed in " << kRunner
                 << ": `make deps` installs it with npm ci, which needs the npm registry";
  RunFolder folder("relalg-sql-duckdb");
  EngineBatch batch(Dialect::kDuckdb, folder.path());
  addEngineCases(batch, 0xd0c4db);

  fs::path scripts = folder.path() / "scripts";
  fs::create_directories(scripts);
  for (const EngineBatch::Pending& pending : batch.pending())
    fs::rename(pending.script, scripts / pending.script.filename());
  ProgramRun node =
      runProgram({"node", (kRunner / "run_scripts.mjs").string(), scripts.string()}, folder.path());
  ASSERT_EQ(node.status, 0) << node.err;
  for (const EngineBatch::Pending& pending : batch.pending()) {
    fs::path base = scripts / pending.script.stem();
    fs::path out = base, err = base;
    out += ".out";
    err += ".err";
    std::string error = fs::exists(err) ? readFile(err) : "";
    if (error.empty() && !fs::exists(out)) error = "the runner wrote nothing";
    batch.judge(pending, readFile(out), error);
  }
  Tally tally = batch.finish(5);
  std::cout << "DuckDB: " << tally.summary() << "\n";
  EXPECT_GE(tally.sameRows, kRandomCasesPerEngine / 2) << tally.summary();
}

}  // namespace
