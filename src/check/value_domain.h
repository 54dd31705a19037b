// The values a search builds databases from (search.h), read from the two queries' parsed trees
// and their conditions' syntax trees, never from their text by a scan of its own:
//
// - constants: each comparison argument of a select condition that names no column (no column
//   of a table of the answer file, nor a column a rename gives), tied to the column it is
//   compared with when the other argument names one;
// - their neighbours in byte order: a value just below and just above each constant;
// - values of the given tables, by column;
// - fresh values "v1", "v2", ... that neither the queries nor the given tables hold.
//
// Every value of a domain survives the input format in its column (database.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/database.h"
#include "session/session.h"

namespace relalg {

struct Constant {
  std::string value;
  std::string column;  // the column it is compared with, or empty when none is named
};

struct QueryFacts {
  std::vector<Constant> constants;
  std::vector<bool> tablesUsed;  // parallel to the schema: the query names the table as a source
};

// What the queries say about the schema's tables and their constants.
QueryFacts readQueryFacts(const Schema& schema, const ParsedQuery& query);

// A value just below and just above `value` in byte order, as far as the input format allows
// (fewer when it does not).
std::vector<std::string> byteOrderNeighbours(const std::string& value);

class ValueDomain {
 public:
  ValueDomain(const Schema& schema, const Database& given, const QueryFacts& first,
              const QueryFacts& second, std::size_t givenPerColumn, std::size_t fresh);

  // The values a cell of the table's column takes in the search of small databases: the
  // constants compared with a column of that name (every constant tied to no column), their
  // neighbours and the fresh values; `withGiven`: also the column's first given values.
  const std::vector<std::string>& column(std::size_t table, std::size_t column,
                                         bool withGiven) const {
    return withGiven ? givenColumns_[table][column] : columns_[table][column];
  }
  // The values a cell may change to in a given row: every constant and neighbour, every given
  // value of a column of the same type word (at most `limit` of them) and the fresh values.
  std::vector<std::string> changesFor(std::size_t table, std::size_t column,
                                      std::size_t limit) const;

  bool tableUsed(std::size_t table) const { return used_[table]; }

  std::size_t constantCount() const { return constants_.size(); }
  std::size_t neighbourCount() const { return neighbours_.size(); }
  std::size_t givenPerColumn() const { return givenPerColumn_; }
  std::size_t freshCount() const { return fresh_.size(); }

 private:
  const Schema& schema_;
  const Database& given_;
  std::vector<std::string> constants_;   // distinct
  std::vector<std::string> neighbours_;  // distinct, none a constant
  std::vector<std::string> fresh_;
  std::vector<std::vector<std::vector<std::string>>> columns_;       // by table, by column
  std::vector<std::vector<std::vector<std::string>>> givenColumns_;  // the same, given values too
  std::vector<bool> used_;
  std::size_t givenPerColumn_;
};

}  // namespace relalg
