/*
 * Carries one run of relalg-sql from input file to script. translateAndWrite reads and checks the
 * input, names the tables, runs the query through a QueryTranslator inside the session, and only
 * then writes data files and the script. Output comes last so that a query error or refusal is
 * known before anything is written. runRelalgSql sets up the session around this and turns running
 * out of memory into an exit status.
 */
#include "sql/sql_run.h"

#include <new>
#include <optional>
#include <string>

#include "base/evaluation_error.h"
#include "base/exit_status.h"
#include "catalog/table_catalog.h"
#include "diagnostics/messages.h"
#include "io/file_io.h"
#include "io/output_buffer.h"
#include "session/session.h"
#include "sql/data_files.h"
#include "sql/input_tables.h"
#include "sql/query_translation.h"
#include "sql/script_writer.h"

namespace relalg {

namespace {

constexpr std::string_view kProgram = "relalg-sql";

void reportError(std::ostream& diagnostics, const std::string& message) {
  diagnostics << diagnosticLine(kProgram, "error", message);
}

// Reads the input as relalg does, tells what relalg's checks tell, and writes the script.
int translateAndWrite(const SqlOptions& options, int stdoutFd, std::ostream& diagnostics,
                      Session& session) {
  FileHandle input;
  FileContent content;
  if (int readError = readInputFile(options.input, input, content); readError != 0) {
    reportError(diagnostics, inputFileMessage(options.input, readError));
    return kExitFileError;
  }
  // Only the file handle is released; content stays until the end, since checkInputTables still
  // reads the input text.
  input.close();

  // The input is read exactly as relalg reads it; the echo goes nowhere.
  TableCatalog catalog;
  OutputBuffer noEcho(-1);
  const ParsedQuery query(session.readInput(content.data.get(), content.size, catalog, noEcho));
  session.checkInput(catalog);

  // Input tables and query steps draw their identifiers from this one space, so that a step does
  // not take an input table's name.
  SqlNameSpace tableNames(SqlNameSpace::Kind::kTables);
  std::vector<InputTable> tables = nameInputTables(catalog, tableNames);
  std::optional<TranslatedQuery> translated;
  try {
    QueryTranslator translator(options.dialect, tableNames);
    for (const InputTable& table : tables) translator.addInputTable(*table.table, table.relation);
    // relalg's checks over the tables as the calls leave them: the same warnings and the same
    // explained errors as relalg's.
    RunOutcome outcome = session.run(
        query, translator.tables(), content.size,
        [&translator](const QueryTree& tree, const QueryWatch* watch) {
          return translator.run(tree, watch);
        },
        &catalog);
    // session.run hands back these failures as values, not exceptions, so both must be ruled out
    // before outcome.result is used.
    if (outcome.outOfMemory) {
      reportError(diagnostics, "out of memory");
      return kExitQueryError;
    }
    if (outcome.problem) {
      diagnostics << queryErrorText(kProgram, outcome.problem->message, query.text,
                                    outcome.problem->position);
      return kExitQueryError;
    }
    // Moves the steps out of the translator, which ends with this block, while the script is
    // written after it.
    translated = translator.result(outcome.result);
    checkInputTables(tables, options.dialect,
                     {std::string_view(content.data.get(), content.size), options.input});
  } catch (const EvaluationError& error) {
    diagnostics << queryErrorText(kProgram, error.what(), query.text, error.position);
    return kExitQueryError;
  }

  std::optional<DataFiles> dataFiles;
  if (options.dataFolder) {
    // Data files come before the script, so a failure here leaves standard output empty.
    DataFilesOutcome written = writeDataFiles(tables, *options.dataFolder, options.dialect);
    if (written.error) {
      reportError(diagnostics, *written.error);
      return kExitFileError;
    }
    dataFiles = std::move(written.files);
  }

  OutputBuffer out(stdoutFd);
  writeScript({options.dialect, options.input, query.text, tables, *translated,
               dataFiles ? &*dataFiles : nullptr},
              out);
  // The buffer may still hold text, so a write error is certain to show in failed only after the
  // flush.
  out.flush();
  if (out.failed()) {
    reportError(diagnostics, "cannot write standard output: " + systemReason(out.errorNumber()));
    return kExitFileError;
  }
  return kExitSuccess;
}

}  // namespace

int runRelalgSql(const SqlOptions& options, int stdoutFd, std::ostream& diagnostics,
                 RunSettings settings) {
  // These two settings are fixed here whatever the caller passed; the others are kept.
  settings.program = kProgram;
  settings.trace = TraceMode::kOff;
  Session session(settings, diagnostics);
  int status;
  try {
    status = translateAndWrite(options, stdoutFd, diagnostics, session);
  } catch (const std::bad_alloc&) {
    reportError(diagnostics, "out of memory");
    status = kExitQueryError;
  }
  // Reached with either outcome, since the out-of-memory case sets a status instead of returning
  // early.
  session.finish();
  return status;
}

}  // namespace relalg
