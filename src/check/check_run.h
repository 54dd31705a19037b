// One run of relalg-check: reads the answer file, checks each query file against it and writes
// the verdicts (report.h); returns the exit status, the largest of the verdicts' (verdict.h).
//
// A query is checked in steps: it must run on the given tables (else the verdict is an error,
// with relalg's message and caret); its column list must be the answer's (else columns-differ);
// then a search (search.h) for a database on which the rows differ, which is shrunk (shrink.h)
// and run again by both queries before it is shown (differs), or else no-difference-found with
// what was searched. A differs verdict then gets its hints (hints.h): single edits of the query
// that agree with the answer on the counterexample and that are proved equivalent to it (unions
// of conjunctive queries) or that a fresh search of the edited query, as wide as the query's,
// does not tell apart from it.
#pragma once

#include <ostream>

#include "check/check_command_line.h"
#include "check/search.h"

namespace relalg {

struct CheckTuning {
  SearchLimits search;
  std::size_t partBudget = 50000;  // the most parts of one size tried when shrinking
  std::size_t givenPerColumn = 2;  // given values a column of a small database takes
  std::size_t freshValues = 2;
  // Hints: the most edits tried, the most of them searched afresh (as the query was), the time
  // after which no new search starts (a search runs the given tables, which may be large), and
  // the most shown.
  std::size_t hintEdits = 80;
  std::size_t hintSearches = 3;
  double hintSeconds = 1.0;
  std::size_t shownHints = 3;
};

int runRelalgCheck(const CheckOptions& options, std::ostream& out, std::ostream& diagnostics,
                   const CheckTuning& tuning = {});

}  // namespace relalg
