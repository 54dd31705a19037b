// What relalg-check finds about one query file, and the exit status it stands for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/database.h"
#include "check/query_runner.h"

namespace relalg {

struct Hint {
  std::string query;     // the edited query
  std::size_t position;  // where its edit begins
};

enum class VerdictKind { kEquivalent, kDiffers, kColumnsDiffer, kNoDifferenceFound, kError };

struct Verdict {
  std::string path;   // the query file
  std::string query;  // its query text
  VerdictKind kind = VerdictKind::kError;
  double seconds = 0;

  // kDiffers: the counterexample, both results on it and both traces of it; kColumnsDiffer:
  // the results on the given tables.
  std::optional<Database> counterexample;
  QueryResult answerResult;
  QueryResult queryResult;
  std::string answerTrace;
  std::string queryTrace;
  bool fromGiven = false;  // the counterexample is part of the given tables
  // kDiffers: edited queries that agree with the answer wherever it was searched, cheapest first.
  std::vector<Hint> hints;

  std::string searched;  // kNoDifferenceFound (and kDiffers): what was looked through
  std::string error;     // kError: the diagnostic lines, as written on standard error
};

// The verdict's word: "equivalent", "differs", "columns-differ", "no-difference-found" or "error".
const char* verdictWord(VerdictKind kind);
// 1 for differs and columns-differ, 2 for an error, else 0.
int verdictStatus(VerdictKind kind);

}  // namespace relalg
