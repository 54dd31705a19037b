// The web build's stand-in for the programs' main(): the functions the page calls through the
// module's exports. Each runs one program over files in the module's in-memory file system, in
// its working folder, and leaves there what the program would have printed, for the page to read:
//
//   relalg_web_run()           relalg input.txt output.txt, as a shell with none of relalg's
//                              environment variables set runs it (warnings on, no trace):
//                              standard output in stdout.txt, standard error in stderr.txt, the
//                              output file in output.txt, and every operator call in calls.json
//                              (call_recorder.h). The run is relalg's own (run/relalg_run.h).
//                              Returns the exit status.
//   relalg_web_sql(dialect)    relalg-sql --dialect DIALECT input.txt ("sqlite", "duckdb",
//                              "postgres"): the script in script.sql, standard error in
//                              sql-stderr.txt. Returns the exit status.
//   relalg_web_keywords()      three lines: the operator keywords, the condition keywords and the
//                              truth words, separated by spaces: what the page's editor
//                              highlights.
//
// One call at a time, on the module's one thread. The files are written over by every call:
// from their start, cut where the new content ends, so that a file the page made large
// beforehand takes the output without growing (the in-memory file system grows a large file by
// an eighth at a time, copying it whole each time).
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "call_recorder.h"
#include "condition/condition_keywords.h"
#include "condition/condition_primitives.h"
#include "diagnostics/run_checks.h"
#include "operators/operator_table.h"
#include "platform/platform.h"
#include "run/relalg_run.h"
#include "sql/sql_run.h"

using namespace relalg;

namespace {

void writeFile(const char* path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// Runs `program` with standard output going to the file `stdoutPath` and standard error to
// `stderrPath`, as the programs' main() does: out of memory is an error of the query.
template <typename Program>
int runWithFiles(const char* stdoutPath, const char* stderrPath, const char* errorPrefix,
                 Program program) {
  std::ostringstream diagnostics;
  int status = kExitFileError;
  // Standard output's file is written over from its start and cut where the output ends, as
  // the output file is, so that room the page made for it beforehand is used without growing.
  platform::File console = platform::kNoFile;
  if (int error = platform::openForWriting(stdoutPath, platform::WriteMode::kKeepContent, console);
      error != 0) {
    diagnostics << errorPrefix << "cannot write standard output: " << platform::errorText(error)
                << '\n';
  } else {
    try {
      status = program(console, diagnostics);
    } catch (const std::bad_alloc&) {
      diagnostics << errorPrefix << "out of memory\n";
      status = kExitQueryError;
    }
    platform::endAtPosition(console);
    platform::closeFile(console);
  }
  writeFile(stderrPath, diagnostics.str());
  return status;
}

std::string spaced(const std::vector<std::string_view>& words) {
  std::string text;
  for (std::string_view word : words) text += (text.empty() ? "" : " ") + std::string(word);
  return text;
}

}  // namespace

extern "C" {

int relalg_web_run() {
  CallRecorder recorder;
  int status = runWithFiles("stdout.txt", "stderr.txt", "relalg: error: ",
                            [&recorder](platform::File console, std::ostream& diagnostics) {
                              RunSettings settings;
                              settings.warnings = true;
                              settings.observer = &recorder.observer();
                              RunPaths paths{"input.txt", "output.txt", false};
                              return runRelalg(paths, console, diagnostics, settings);
                            });
  writeFile("calls.json", recorder.json());
  return status;
}

int relalg_web_sql(const char* dialect) {
  return runWithFiles("script.sql", "sql-stderr.txt", "relalg-sql: error: ",
                      [dialect](platform::File console, std::ostream& diagnostics) {
                        SqlOptions options;
                        options.dialect = parseDialect(dialect).value_or(Dialect::kSqlite);
                        options.input = "input.txt";
                        RunSettings settings;
                        settings.warnings = true;
                        return runRelalgSql(options, console, diagnostics, settings);
                      });
}

const char* relalg_web_keywords() {
  static const std::string keywords = [] {
    std::vector<std::string_view> operators;
    for (const OperatorInfo& info : operatorTable()) operators.push_back(info.keyword);
    return spaced(operators) + "\n" + spaced(conditionKeywordTexts()) + "\n" +
           spaced({kTrue, kFalse}) + "\n";
  }();
  return keywords.c_str();
}

}  // extern "C"
