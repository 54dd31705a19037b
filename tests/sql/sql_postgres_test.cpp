// relalg-sql on PostgreSQL: a server of the test's own (Debian's postgresql package) runs the
// focused cases, the examples and a few hundred random inputs through `psql -qAt -f SCRIPT`,
// each in an empty schema, with the rows in the script and in data files; each must print
// relalg's rows.
#include <gtest/gtest.h>

#include <iostream>

#include "sql/engine_cases.h"
#include "sql/postgres_server.h"

using namespace relalg;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kScriptsPerPsql = 40;

std::string marker(std::size_t index) {
  return "@@ relalg-sql test script " + std::to_string(index) + " @@";
}

// The output of each script of [first, end), cut at the marker lines before them; empty when a
// marker is missing.
std::vector<std::string> splitAtMarkers(const std::string& output, std::size_t first,
                                        std::size_t end) {
  std::vector<std::size_t> textStarts, markerStarts;
  std::size_t from = 0;
  for (std::size_t i = first; i < end; ++i) {
    std::string line = marker(i) + "\n";
    std::size_t at = output.find(line, from);
    bool atLineStart = at == 0 || (at != std::string::npos && output[at - 1] == '\n');
    if (!atLineStart || (i == first && at != 0)) return {};
    markerStarts.push_back(at);
    textStarts.push_back(at + line.size());
    from = at + line.size();
  }
  std::vector<std::string> outputs;
  for (std::size_t k = 0; k < textStarts.size(); ++k) {
    std::size_t textEnd = k + 1 < markerStarts.size() ? markerStarts[k + 1] : output.size();
    outputs.push_back(output.substr(textStarts[k], textEnd - textStarts[k]));
  }
  return outputs;
}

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
  // Scripts run in batches through one psql each, every script in an empty schema of its own
  // after a marker line; a batch that fails runs again script by script, to tell which failed.
  const std::vector<EngineBatch::Pending>& pending = batch.pending();
  std::size_t runAlone = 0;
  for (std::size_t first = 0; first < pending.size(); first += kScriptsPerPsql) {
    std::size_t end = std::min(pending.size(), first + kScriptsPerPsql);
    std::vector<std::string> arguments = server.psql();
    for (std::size_t i = first; i < end; ++i) {
      std::string schema = "script_" + std::to_string(i);
      arguments.insert(arguments.end(),
                       {"-c", "\\echo " + marker(i), "-c",
                        "CREATE SCHEMA " + schema + "; SET search_path = " + schema + ";", "-f",
                        pending[i].script.string()});
    }
    ProgramRun psql = runProgram(arguments, folder.path());
    std::vector<std::string> outputs = splitAtMarkers(psql.out, first, end);
    bool batchRan = psql.status == 0 && psql.err.empty() && outputs.size() == end - first;
    for (std::size_t i = first; i < end; ++i) {
      if (batchRan) {
        batch.judge(pending[i], outputs[i - first], "");
        continue;
      }
      ++runAlone;
      std::vector<std::string> single = server.psql();
      for (const char* argument : {"-c", "CREATE SCHEMA single; SET search_path = single;", "-f"})
        single.push_back(argument);
      single.push_back(pending[i].script.string());
      ProgramRun alone = runProgram(single, folder.path());
      runProgram(server.psqlCommand("DROP SCHEMA single CASCADE"), folder.path());
      std::string error = alone.err;
      if (alone.status != 0 && error.empty())
        error = "psql ended with status " + std::to_string(alone.status);
      batch.judge(pending[i], alone.out, error);
    }
  }
  Tally tally = batch.finish(5);
  std::cout << "PostgreSQL: " << tally.summary() << "\n  " << pending.size() << " scripts, "
            << runAlone << " run again alone after their batch failed\n";
  EXPECT_GE(tally.sameRows, kRandomCasesPerEngine / 2) << tally.summary();
}

}  // namespace
