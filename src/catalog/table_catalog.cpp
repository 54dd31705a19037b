/*
 * Keeps the tables in creation order, with an ascending list of indexes for each name, so look-ups
 * by name need no scan.
 */
#include "catalog/table_catalog.h"

#include <algorithm>

namespace relalg {

Table& TableCatalog::addTable(Table table) {
  std::size_t index = tables_.size();
  tables_.push_back(std::make_unique<Table>(std::move(table)));
  byName_[tables_.back()->name].push_back(index);
  return *tables_.back();
}

Table* TableCatalog::findTable(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  // A rename can leave a name with an empty list, so a found key is not enough.
  if (it == byName_.end() || it->second.empty()) return nullptr;
  return tables_[it->second.front()].get();
}

Table* TableCatalog::findLatestTable(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end() || it->second.empty()) return nullptr;
  return tables_[it->second.back()].get();
}

void TableCatalog::renameTable(Table& table, std::string newName) {
  std::vector<std::size_t>& old = byName_[table.name];
  auto at = std::find_if(old.begin(), old.end(),
                         [&](std::size_t index) { return tables_[index].get() == &table; });
  // The table must belong to this catalog, so that its index is listed under its current name.
  std::size_t index = *at;
  old.erase(at);
  std::vector<std::size_t>& fresh = byName_[newName];
  // Keeps the list ascending, as front and back must stay first and last created: 2 put into {1,
  // 5} gives {1, 2, 5}.
  fresh.insert(std::lower_bound(fresh.begin(), fresh.end(), index), index);
  table.name = std::move(newName);
}

void TableCatalog::deleteAllTables() {
  tables_.clear();
  byName_.clear();
  arena_ = TextArena();
  buffers_.clear();
}

}  // namespace relalg
