// The databases relalg-check runs queries over: the tables of the answer file (their names,
// columns and type words, in the file's order) and rows for each of them.
//
// A row is its values joined by ",", as a row line of an input file. Rows of a table are kept
// sorted and each once, so two databases with the same rows compare equal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "session/memory_tables.h"

namespace relalg {

struct TableShape {
  std::string name;
  std::vector<MemoryTables::Column> columns;
  std::string schemaLine;  // "name(col type,...)" as relalg shows it
};

using Schema = std::vector<TableShape>;

// One row of one table: where a shrinking step sees the database as a list of rows.
struct PlacedRow {
  std::size_t table;
  std::string row;
  bool operator==(const PlacedRow&) const = default;
  auto operator<=>(const PlacedRow&) const = default;
};

struct Database {
  std::vector<std::vector<std::string>> tables;  // parallel to the schema

  static Database empty(const Schema& schema) {
    Database database;
    database.tables.resize(schema.size());
    return database;
  }
  static Database fromRows(const Schema& schema, const std::vector<PlacedRow>& rows);

  std::size_t rowCount() const;
  std::vector<PlacedRow> placedRows() const;
  // Sorts every table's rows and removes repeats.
  void normalize();
  bool contains(const Database& other) const;
};

// The values of a row, cut at ",".
std::vector<std::string> rowValues(const std::string& row);
std::string joinValues(const std::vector<std::string>& values);

// True when `value` can stand in a row line of an input file in a table of `columns` columns: no
// "," and no line end, and not empty as the only value (an empty line ends a table).
bool valueSurvivesInput(const std::string& value, std::size_t columns);

}  // namespace relalg
