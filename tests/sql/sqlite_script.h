// Runs a whole script on a fresh in-memory SQLite database through the library, as the sqlite3
// shell would print it: the rows of every statement that gives rows, one line each, values
// joined by "|".
#pragma once

#include <sqlite3.h>

#include <string>

namespace relalg {

struct EngineOutput {
  std::string rows;
  std::string error;  // empty when the script ran
};

inline EngineOutput runOnSqlite(const std::string& script) {
  EngineOutput output;
  sqlite3* database = nullptr;
  if (sqlite3_open(":memory:", &database) != SQLITE_OK) {
    output.error = "cannot open an in-memory database";
    sqlite3_close(database);
    return output;
  }
  auto printRow = [](void* rows, int count, char** values, char**) {
    std::string& text = *static_cast<std::string*>(rows);
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += '|';
      if (values[i] != nullptr) text += values[i];
    }
    text += '\n';
    return 0;
  };
  char* error = nullptr;
  if (sqlite3_exec(database, script.c_str(), printRow, &output.rows, &error) != SQLITE_OK) {
    output.error = error != nullptr ? error : "unknown error";
    if (output.error.empty()) output.error = "unknown error";
  }
  sqlite3_free(error);
  sqlite3_close(database);
  return output;
}

}  // namespace relalg
