// Single edits of a query, found from its parsed tree and its conditions' syntax trees, that a
// hint may propose: a comparison turned into its neighbour (LT and LTE, GT and GTE, EQ and NEQ),
// AND and OR swapped, the two sides of a minus swapped, a NOT dropped or put around a condition,
// a select dropped (its source in its place), a projected column dropped or added, a literal
// changed to another value.
//
// An edit is a splice of the query text at positions the trees give; the edited text is a new
// query, to be parsed again. Edits come cheapest first (their cost, then their place in the
// query); none is checked here: whether one makes the query agree is check_run.h's question.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/database.h"
#include "session/session.h"

namespace relalg {

struct QueryEdit {
  std::size_t begin = 0;  // the query bytes [begin, end) are replaced
  std::size_t end = 0;
  std::string replacement;
  int cost = 0;  // smaller is a smaller change for a reader

  // The edited query's text, and where its caret goes: the edit's first byte.
  std::string applyTo(const std::string& query) const {
    return query.substr(0, begin) + replacement + query.substr(end);
  }
};

struct EditValues {
  std::vector<std::string> columns;      // every column name: an operand so named is no literal
  std::vector<std::string> projectable;  // the names a projection may gain
  std::vector<std::string> literals;     // what a literal may become (itself is skipped)
};

// The single edits of `query`, cheapest first.
std::vector<QueryEdit> singleEdits(const ParsedQuery& query, const EditValues& values);

}  // namespace relalg
