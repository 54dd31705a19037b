// Every table of a run, input and derived, in creation order, and the storage their row texts
// live in. Tables are never removed or reordered, so a table found once stays valid until
// deleteAllTables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/table.h"
#include "memory/large_allocator.h"
#include "memory/text_arena.h"

namespace relalg {

class TableCatalog {
 public:
  // Appends the table at the end of the creation order and returns it.
  Table& addTable(Table table);

  // The first table created under `name`, or nullptr.
  Table* findTable(std::string_view name) const;
  // The last table created under `name`, or nullptr.
  Table* findLatestTable(std::string_view name) const;

  // Gives a table a new name in place; it keeps its place in the creation order.
  void renameTable(Table& table, std::string newName);

  // Destroys every table and every text they use.
  void deleteAllTables();

  std::size_t tableCount() const { return tables_.size(); }
  const Table& tableAt(std::size_t index) const { return *tables_[index]; }
  Table& tableAt(std::size_t index) { return *tables_[index]; }

  // Storage for row texts made during the run.
  TextArena& arena() { return arena_; }
  // Keeps a buffer (such as the input file) alive as long as the tables that point into it.
  void keepBuffer(std::shared_ptr<char> buffer) { buffers_.push_back(std::move(buffer)); }

  // Number of derived tables made so far; the next one is "tabl_" and this plus one.
  std::int64_t derivedTableCounter = 0;

 private:
  std::vector<std::unique_ptr<Table>> tables_;
  // Creation indexes of the tables of each name, ascending.
  std::unordered_map<std::string, std::vector<std::size_t>> byName_;
  TextArena arena_;
  std::vector<std::shared_ptr<char>> buffers_;
};

}  // namespace relalg
