// relalg-sql on PostgreSQL: a server of the test's own (Debian's postgresql package) runs the
// focused cases, the examples and a few hundred random inputs through `psql -qAt -f SCRIPT`,
// each on an emptied database, with the rows in the script and in data files; each must print
// relalg's rows.
#include <gtest/gtest.h>

#include <iostream>

#include "sql/engine_cases.h"
#include "sql/postgres_server.h"

namespace fs = std::filesystem;

namespace {

TEST(Postgres, ScriptsPrintRelalgsRows) {
  std::optional<fs::path> programs = PostgresServer::findPrograms();
  if (!programs)
    GTEST_SKIP() << "PostgreSQL's server is not installed (Debian: postgresql), so no server runs";
  if (std::system("psql --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "psql is not installed (Debian: postgresql-client)";
  RunFolder folder("relalg-sql-postgres-cases");
  EngineBatch batch(Dialect::kPostgres, folder.path());
  addEngineCases(batch, 0x9057);

  PostgresServer server(*programs);
  for (const EngineBatch::Pending& pending : batch.pending()) {
    // An empty database for each script, as a user would run it on.
    std::vector<std::string> arguments = server.psql();
    for (const char* argument :
         {"-c",
          "SET client_min_messages = warning; DROP SCHEMA public CASCADE; CREATE SCHEMA "
          "public;",
          "-f"})
      arguments.push_back(argument);
    arguments.push_back(pending.script.string());
    ProgramRun psql = runProgram(arguments, folder.path());
    std::string error = psql.err;
    if (psql.status != 0 && error.empty()) error = "psql ended with " + std::to_string(psql.status);
    batch.judge(pending, psql.out, error);
  }
  Tally tally = batch.finish(5);
  std::cout << "PostgreSQL: " << tally.summary() << "\n";
  EXPECT_GE(tally.sameRows, kRandomCasesPerEngine / 2) << tally.summary();
}

}  // namespace
