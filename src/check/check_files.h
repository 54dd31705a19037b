// Reading relalg-check's two kinds of files, each exactly as relalg reads an input file: the
// answer file's query, schema and rows, and a query file's query alone.
#pragma once

#include <string>

#include "check/database.h"

namespace relalg {

struct AnswerFile {
  std::string query;
  Schema schema;   // its tables in file order
  Database given;  // their rows
};

// Each returns false with the message of a file that cannot be read (the text after
// "relalg-check: error: ").
bool readAnswerFile(const std::string& path, AnswerFile& answer, std::string& error);
// The query: the lines before the file's first empty line.
bool readQueryFile(const std::string& path, std::string& query, std::string& error);

}  // namespace relalg
