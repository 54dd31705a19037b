/*
 * Reads input files through a Session, the engine's own reader, and turns what it finds into the
 * checker's data. An answer file's catalog becomes a schema and a database that own their strings;
 * the tables of a query file go into a catalog that is dropped on return.
 */
#include "check/check_files.h"

#include <sstream>
#include <string_view>

#include "catalog/table_catalog.h"
#include "io/file_io.h"
#include "session/session.h"

namespace relalg {

namespace {

// Reads the file at `path` as relalg reads an input file, into `catalog`; returns the query.
bool readRelalgInput(const std::string& path, TableCatalog& catalog, std::string& query,
                     std::string& error) {
  FileHandle file;
  FileContent content;
  if (int readError = readInputFile(path, file, content); readError != 0) {
    error = inputFileMessage(path, readError);
    return false;
  }
  file.close();
  // Takes whatever the session writes, so that it does not mix with the checker's own output.
  std::ostringstream silenced;
  Session session(RunSettings{}, silenced);
  query = session.readInput(std::string_view(content.data.get(), content.size), catalog);
  return true;
}

}  // namespace

bool readAnswerFile(const std::string& path, AnswerFile& answer, std::string& error) {
  TableCatalog catalog;
  if (!readRelalgInput(path, catalog, answer.query, error)) return false;
  // Starts without tables; the loop adds one shape and one row list a turn, so a table has the
  // same index in schema and given.
  answer.given = Database::empty({});
  for (std::size_t t = 0; t < catalog.tableCount(); ++t) {
    Table& table = catalog.tableAt(t);
    TableShape shape;
    shape.name = table.name;
    for (std::size_t c = 0; c < table.columns.size(); ++c)
      shape.columns.push_back({table.columns[c], table.types[c]});
    shape.schemaLine = headerLine(table);
    answer.schema.push_back(std::move(shape));
    std::vector<std::string> rows;
    table.rows.countRows();
    // Rows are copied into strings because the catalog and its texts are gone when this function
    // returns.
    for (SetCursor row = table.rows.cursor(); row.more(); row.next())
      rows.emplace_back(rowText(row.entry().row));
    answer.given.tables.push_back(std::move(rows));
  }
  return true;
}

bool readQueryFile(const std::string& path, std::string& query, std::string& error) {
  TableCatalog ignored;
  return readRelalgInput(path, ignored, query, error);
}

}  // namespace relalg
