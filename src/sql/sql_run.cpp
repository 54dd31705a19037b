#include "sql/sql_run.h"

#include <new>
#include <optional>
#include <string>

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "catalog/table_catalog.h"
#include "driver/file_io.h"
#include "driver/input_reader.h"
#include "driver/output_buffer.h"
#include "driver/run.h"
#include "sql/data_files.h"
#include "sql/input_tables.h"
#include "sql/query_translation.h"
#include "sql/script_writer.h"

namespace relalg {

namespace {

constexpr const char* kErrorPrefix = "relalg-sql: error: ";

int translateAndWrite(const SqlOptions& options, int stdoutFd, std::ostream& diagnostics) {
  FileHandle input;
  FileContent content;
  int openError = openInput(options.input, input);
  if (openError == 0) content = readWholeFile(input);
  int readError = openError != 0 ? openError : content.errorNumber;
  if (readError != 0) {
    diagnostics << kErrorPrefix << "cannot read input file " << quoted(options.input) << ": "
                << systemReason(readError) << '\n';
    return kExitFileError;
  }
  input.close();

  // The input is read exactly as relalg reads it; the echo goes nowhere.
  TableCatalog catalog;
  OutputBuffer noEcho(-1);
  std::string query = readInput(content.data.get(), content.size, catalog, noEcho);

  SqlNameSpace tableNames(SqlNameSpace::Kind::kTables);
  std::vector<InputTable> tables = nameInputTables(catalog, tableNames);
  std::optional<TranslatedQuery> translated;
  try {
    QueryTranslator translator(options.dialect, tableNames);
    for (const InputTable& table : tables) translator.addInputTable(*table.table, table.relation);
    translated = translator.translate(query);
    checkInputTables(tables, options.dialect,
                     {std::string_view(content.data.get(), content.size), options.input});
  } catch (const EvaluationError& error) {
    diagnostics << kErrorPrefix << error.what() << '\n';
    if (error.position != EvaluationError::kNoPosition)
      diagnostics << queryContext(query, error.position);
    return kExitQueryError;
  }

  std::optional<DataFiles> dataFiles;
  if (options.dataFolder) {
    DataFilesOutcome written = writeDataFiles(tables, *options.dataFolder, options.dialect);
    if (written.error) {
      diagnostics << kErrorPrefix << *written.error << '\n';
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
    diagnostics << kErrorPrefix
                << "cannot write standard output: " << systemReason(out.errorNumber()) << '\n';
    return kExitFileError;
  }
  return kExitSuccess;
}

}  // namespace

int runRelalgSql(const SqlOptions& options, int stdoutFd, std::ostream& diagnostics) {
  try {
    return translateAndWrite(options, stdoutFd, diagnostics);
  } catch (const std::bad_alloc&) {
    diagnostics << kErrorPrefix << "out of memory\n";
    return kExitQueryError;
  }
}

}  // namespace relalg
