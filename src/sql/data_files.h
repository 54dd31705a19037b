// The data files of `--data DIR`: the rows of each input table in a file of its own, for the
// engine's bulk loader, so that large tables never pass through the script.
//
// Format, read alike by SQLite's .import --csv, PostgreSQL's COPY ... (FORMAT csv) and DuckDB's
// COPY/read_csv: one row per line ending in "\n", each value in double quotes with every '"'
// doubled, values separated by ",". A quoted value is never taken for a NULL, so empty values
// stay empty texts; a "\r" inside quotes stays part of the value (DuckDB is told that lines end
// in "\n", else a "\r" in the first line makes it take "\r" for the line end).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sql/input_tables.h"

namespace relalg {

struct DataFiles {
  std::string folder;              // absolute
  std::vector<std::string> paths;  // absolute, one per input table; empty for a table without rows
};

// Writes the files into `folder`, made if missing, over files of the same names. Returns the
// files, or the message of the first failure, in which case the files it wrote are removed
// again. A folder whose absolute path the script cannot name (a control byte in it, or for
// DuckDB and PostgreSQL bytes that are not UTF-8) is a failure before anything is written.
// The tables must have passed checkInputTables.
struct DataFilesOutcome {
  DataFiles files;
  std::optional<std::string> error;
};
DataFilesOutcome writeDataFiles(const std::vector<InputTable>& tables, const std::string& folder,
                                Dialect dialect);

}  // namespace relalg
