// The SQL script relalg-sql prints: a heading, every input table with its rows (inserted by the
// script, or loaded from the data files), and the query as one statement whose steps are the
// query's calls and whose rows are the result's rows, each row's values joined by ",", in
// relalg's row order (the whole row text compared byte by byte).
#pragma once

#include <string_view>
#include <vector>

#include "io/output_buffer.h"
#include "sql/data_files.h"
#include "sql/input_tables.h"
#include "sql/query_translation.h"
#include "sql_text/dialect.h"

namespace relalg {

struct ScriptSource {
  Dialect dialect;
  std::string_view inputPath;  // for the heading
  std::string_view query;      // for the heading
  const std::vector<InputTable>& tables;
  const TranslatedQuery& translated;
  const DataFiles* dataFiles = nullptr;  // null: the script inserts the rows itself
};

// The tables must have passed checkInputTables.
void writeScript(const ScriptSource& source, OutputBuffer& out);

// The text with control bytes, and bytes that are not UTF-8, written as \xNN: safe inside a
// "--" comment, which a "\r" would end on some engines.
std::string commentText(std::string_view text);

}  // namespace relalg
