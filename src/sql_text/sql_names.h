// Identifiers for the tables, steps and columns of a script, made from relalg's names.
//
// relalg names are exact byte strings: two tables may share a name, "a" and "A" differ, and a
// column may be named "" or "xmin". SQL names are looser: SQLite and DuckDB ignore ASCII case,
// PostgreSQL cuts a name after 63 bytes and keeps a few column names for itself, SQLite keeps
// table names beginning with "sqlite_" and reads a step's column "true" as the truth value. So each
// relalg name gets an identifier of its own within its space (the script's tables and steps; the
// columns of one table): the name itself where it is free, else the name with "_2", "_3", ... after
// it ("_" before it for "sqlite_"). Bytes that are not printable UTF-8 become "_", so identifiers
// are readable and every engine takes them. The identifiers are internal to the script; results
// show values only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace relalg {

class SqlNameSpace {
 public:
  enum class Kind { kTables, kColumns };
  explicit SqlNameSpace(Kind kind) : kind_(kind) {}

  // A new identifier, unquoted, for the relalg name `wanted`; it differs from every other one
  // this space gave, with ASCII case ignored.
  std::string take(std::string_view wanted);

  static constexpr std::size_t kLongestName = 63;

 private:
  bool isFree(const std::string& name) const;

  Kind kind_;
  std::unordered_set<std::string> taken_;  // in ASCII lower case
};

// The identifiers of a table's columns, in order.
std::vector<std::string> columnIdentifiers(const std::vector<std::string>& columns);

}  // namespace relalg
