// The input tables as SQL tables: their identifiers, and the check that SQL can hold them as
// relalg reads them.
//
// relalg reads a row's values by cutting its text at every ","; a SQL table holds exactly one
// value per column. So every row of every input table must have as many values as its table
// has columns, a table needs a column, and every value must be a text the engine can store.
// Every table of the input is checked and becomes a SQL table, used by the query or not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"
#include "sql/query_translation.h"
#include "sql_text/dialect.h"
#include "sql_text/sql_names.h"

namespace relalg {

struct InputTable {
  const Table* table;
  SqlRelation relation;  // not distinct: an input table may hold a row twice
};

// One entry per table of the catalog, in input order, each with identifiers from `names`.
std::vector<InputTable> nameInputTables(const TableCatalog& catalog, SqlNameSpace& names);

// The input file's text, to say on which line a row stands.
struct InputText {
  std::string_view text;
  std::string path;
};

// Throws ExportRefusal for the first table, in input order, that SQL cannot hold: one without
// columns, or with a row whose number of values differs from its columns or that holds a text
// the dialect cannot store. The message names the table, the row and its line.
void checkInputTables(const std::vector<InputTable>& tables, Dialect dialect,
                      const InputText& input);

// The values of a row of `count` values (checked): the text cut at every ",".
void cutRow(std::string_view row, std::vector<std::string_view>& values);

}  // namespace relalg
