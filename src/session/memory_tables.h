// Input tables made in memory instead of read from an input file, for running one parsed query
// over many small catalogs (session.h): each catalog() is a fresh catalog holding them, cheap to
// make, for one run.
//
// The row texts are copied once, when a table is added, into storage that every catalog made
// afterwards shares and that nothing writes: a run adds tables to its own catalog and puts its
// own lists in order, and leaves these texts and every other catalog as they were. A catalog
// keeps the storage alive, so it may outlive the MemoryTables. Not for two threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "catalog/table_catalog.h"

namespace relalg {

class MemoryTables {
 public:
  struct Column {
    std::string name;
    std::string type;  // a type word such as "int" or "text", or empty
  };

  // Adds a table after those added before, as the input file's next table block. A row is its
  // values joined by ",", as a row line of the input; it holds no line feed (a row stops at one).
  void add(std::string name, std::vector<Column> columns, const std::vector<std::string>& rows);

  std::size_t size() const { return tables_.size(); }

  // A catalog that holds the tables, in the order they were added, and nothing else.
  TableCatalog catalog() const;

 private:
  struct Stored {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::string> types;
    std::shared_ptr<char> text;  // the rows, each ended by '\n'
    std::vector<std::size_t> starts;
  };
  std::vector<Stored> tables_;
};

}  // namespace relalg
