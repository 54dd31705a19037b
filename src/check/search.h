// Looking for a database on which two queries give different rows, and saying exactly where
// one was looked for when none is found.
//
// The order: the first 1, 2, 4, ... rows of each given table the queries read, then the given
// tables whole (a large table seldom needs all its rows to tell the queries apart, and a part of
// it costs a fraction of the run); then (unless only given rows are allowed) the databases the
// caller proposes; then every database of 1, 2, ... rows in all over the value domain's columns
// (value_domain.h) without given values, then with them, each as long as the number of databases
// of a size stays within a budget; then every change of one value in a sample of the given rows.
// The first database that separates the queries is returned as it was found: shrinking it is
// shrink.h's job.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/database.h"
#include "check/query_runner.h"
#include "check/value_domain.h"

namespace relalg {

struct SearchLimits {
  std::size_t smallDatabases = 20000;  // the most databases of one size tried in full
  std::size_t maxSmallRows = 4;        // the most rows in all of a database built from values
  std::size_t sampleRows = 8;          // the given rows a table whose values are changed
  std::size_t changeValues = 40;       // the most given values of one type a cell changes to
};

struct SearchOutcome {
  std::optional<Database> separating;
  bool fromGiven = false;  // separating is the given tables
  std::string searched;    // what was looked through, for a verdict that found nothing
};

class Search {
 public:
  Search(QueryRunner& runner, const ParsedQuery& answer, const ParsedQuery& query,
         const Schema& schema, const Database& given, const ValueDomain& domain,
         const SearchLimits& limits)
      : runner_(runner),
        answer_(answer),
        query_(query),
        schema_(schema),
        given_(given),
        domain_(domain),
        limits_(limits) {}

  // `fromTables`: only the given tables are tried. `proposed`: databases to try after the given
  // tables, before those built from values.
  SearchOutcome run(bool fromTables, const std::vector<Database>& proposed = {});

  // Every database over the domain (`withGiven`: with the columns' given values) of fewer than
  // `below` rows, smallest first, within the budget; the first that separates the queries.
  // `reached` is set to the largest size tried in full.
  std::optional<Database> smallDatabases(std::size_t below, bool withGiven, std::size_t& reached);

 private:
  std::optional<Database> givenParts();
  std::optional<Database> changedGivenRows();
  std::string smallDescription(std::size_t reached, std::size_t reachedWithGiven) const;
  std::string changesDescription() const;

  QueryRunner& runner_;
  const ParsedQuery& answer_;
  const ParsedQuery& query_;
  const Schema& schema_;
  const Database& given_;
  const ValueDomain& domain_;
  SearchLimits limits_;
};

}  // namespace relalg
