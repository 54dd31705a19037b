/*
 * Converts databases to lists of placed rows and back, and rows to values and back. normalize sets
 * up the sorted order that contains relies on, so it must run after rows are added by hand.
 */
#include "check/database.h"

#include <algorithm>

namespace relalg {

Database Database::fromRows(const Schema& schema, const std::vector<PlacedRow>& rows) {
  Database database = empty(schema);
  for (const PlacedRow& placed : rows) database.tables[placed.table].push_back(placed.row);
  database.normalize();
  return database;
}

std::size_t Database::rowCount() const {
  std::size_t count = 0;
  for (const auto& rows : tables) count += rows.size();
  return count;
}

std::vector<PlacedRow> Database::placedRows() const {
  std::vector<PlacedRow> rows;
  for (std::size_t t = 0; t < tables.size(); ++t)
    for (const std::string& row : tables[t]) rows.push_back({t, row});
  return rows;
}

void Database::normalize() {
  for (auto& rows : tables) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  }
}

// Searches by halves, so this database must be normalized; the other may be in any order. A
// database with more tables than this one is not contained, even when the extra tables are empty.
bool Database::contains(const Database& other) const {
  for (std::size_t t = 0; t < tables.size() && t < other.tables.size(); ++t)
    for (const std::string& row : other.tables[t])
      if (!std::binary_search(tables[t].begin(), tables[t].end(), row)) return false;
  return other.tables.size() <= tables.size();
}

std::vector<std::string> rowValues(const std::string& row) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = row.find(',', start);
    // Without a further comma the length is huge and substr stops at the row's end. The row "a,,b"
    // gives "a", "" and "b", and an empty row gives one empty value.
    values.push_back(row.substr(start, comma - start));
    if (comma == std::string::npos) return values;
    start = comma + 1;
  }
}

std::string joinValues(const std::vector<std::string>& values) {
  std::string row;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) row += ',';
    row += values[i];
  }
  return row;
}

bool valueSurvivesInput(const std::string& value, std::size_t columns) {
  if (value.find_first_of(",\n\r") != std::string::npos) return false;
  return !(value.empty() && columns == 1);
}

}  // namespace relalg
