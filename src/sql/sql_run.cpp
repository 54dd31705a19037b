#include "sql/sql_run.h"

#include <new>
#include <optional>
#include <string>

#include "base/evaluation_error.h"
#include "base/exit_status.h"
#include "base/quoted.h"
#include "catalog/table_catalog.h"
#include "diagnostics/messages.h"
#include "diagnostics/run_checks.h"
#include "input/input_reader.h"
#include "io/file_io.h"
#include "io/output_buffer.h"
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
                      RunChecks& checks) {
  FileHandle input;
  FileContent content;
  int openError = openInput(options.input, input);
  if (openError == 0) content = readWholeFile(input);
  int readError = openError != 0 ? openError : content.errorNumber;
  if (readError != 0) {
    reportError(diagnostics,
                "cannot read input file " + quoted(options.input) + ": " + systemReason(readError));
    return kExitFileError;
  }
  input.close();

  // The input is read exactly as relalg reads it; the echo goes nowhere.
  TableCatalog catalog;
  OutputBuffer noEcho(-1);
  std::string query = readInput(content.data.get(), content.size, catalog, noEcho,
                                checks.inputNotes(), checks.inputLayout());
  checks.afterInput(catalog);

  SqlNameSpace tableNames(SqlNameSpace::Kind::kTables);
  std::vector<InputTable> tables = nameInputTables(catalog, tableNames);
  std::optional<TranslatedQuery> translated;
  QueryTree tree;  // read by the checks until the end
  try {
    QueryTranslator translator(options.dialect, tableNames);
    for (const InputTable& table : tables) translator.addInputTable(*table.table, table.relation);
    tree = parseQuery(query);
    // relalg's checks over the tables as the calls leave them: the same warnings and the same
    // explained errors as relalg's.
    std::string resultName =
        translator.run(tree, checks.watch(translator.tables(), tree, query, &catalog));
    if (translator.tables().findLatestTable(resultName) == nullptr) {
      QueryChecks::Problem problem = checks.missingResult(resultName, content.size);
      diagnostics << queryErrorText(kProgram, problem.message, query, problem.position);
      return kExitQueryError;
    }
    checks.checkResult(resultName);
    translated = translator.result(resultName);
    checkInputTables(tables, options.dialect,
                     {std::string_view(content.data.get(), content.size), options.input});
  } catch (const EvaluationError& error) {
    diagnostics << queryErrorText(kProgram, error.what(), query, error.position);
    return kExitQueryError;
  }

  std::optional<DataFiles> dataFiles;
  if (options.dataFolder) {
    DataFilesOutcome written = writeDataFiles(tables, *options.dataFolder, options.dialect);
    if (written.error) {
      reportError(diagnostics, *written.error);
      return kExitFileError;
    }
    dataFiles = std::move(written.files);
  }

  OutputBuffer out(stdoutFd);
  writeScript({options.dialect, options.input, query, tables, *translated,
               dataFiles ? &*dataFiles : nullptr},
              out);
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
  settings.program = kProgram;
  settings.trace = TraceMode::kOff;
  RunChecks checks(settings, diagnostics);
  int status;
  try {
    status = translateAndWrite(options, stdoutFd, diagnostics, checks);
  } catch (const std::bad_alloc&) {
    reportError(diagnostics, "out of memory");
    status = kExitQueryError;
  }
  checks.finish();
  return status;
}

}  // namespace relalg
