/*
 * Tries databases stage by stage until the runner reports that the two queries give different
 * rows. Each stage hands back its first hit as an optional, and a later stage runs only while
 * there is none. The small databases are built from the value domain, while the first and last
 * stages start from the given rows. Tables the domain marks as unused stay empty in the databases
 * assembled here, which saves runs. The sizes completed by the two small passes are carried into
 * the description of what was searched.
 */
#include "check/search.h"

#include <algorithm>
#include <vector>

#include "check/subsets.h"

namespace relalg {

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

SearchOutcome Search::run(bool fromTables, const std::vector<Database>& proposed) {
  SearchOutcome outcome;
  // This wording must match how givenParts steps through the rows, since it is what a verdict
  // without a difference reports.
  const std::string given = "the given tables (whole, and the first 1, 2, 4, ... rows of each)";
  if (std::optional<Database> part = givenParts()) {
    outcome.separating = std::move(part);
    outcome.fromGiven = true;
    outcome.searched = given;
    return outcome;
  }
  outcome.searched = given;
  if (fromTables) return outcome;
  for (const Database& database : proposed)
    if (runner_.separates(answer_, query_, database)) {
      outcome.separating = database;
      return outcome;
    }
  // One entry for each pass, without and with given values. Both start at 0 because the second
  // pass may not run.
  std::size_t reached[2] = {0, 0};
  // The bound is exclusive, so one is added: a maxSmallRows of 4 tries sizes 1 to 4.
  outcome.separating = smallDatabases(limits_.maxSmallRows + 1, false, reached[0]);
  if (!outcome.separating)
    outcome.separating = smallDatabases(limits_.maxSmallRows + 1, true, reached[1]);
  if (!outcome.separating) outcome.separating = changedGivenRows();
  if (!proposed.empty())
    outcome.searched += "; " + counted(proposed.size(), "database", "databases") +
                        " built from the conjunctive queries one query lacks";
  outcome.searched +=
      "; " + smallDescription(reached[0], reached[1]) + "; and " + changesDescription();
  return outcome;
}

std::optional<Database> Search::givenParts() {
  // The longest used table decides how many steps there are; shorter tables are simply complete
  // from some step on.
  std::size_t largest = 0;
  for (std::size_t t = 0; t < schema_.size(); ++t)
    if (domain_.tableUsed(t)) largest = std::max(largest, given_.tables[t].size());
  // With a largest table of 5 rows this tries the first 1, 2 and 4 rows, and the whole tables
  // follow after the loop. The strict comparison keeps a part that already holds all used rows
  // from being run twice.
  for (std::size_t rows = 1; rows < largest; rows *= 2) {
    Database part = Database::empty(schema_);
    for (std::size_t t = 0; t < schema_.size(); ++t) {
      if (!domain_.tableUsed(t)) continue;
      const auto& given = given_.tables[t];
      part.tables[t].assign(
          given.begin(), given.begin() + static_cast<std::ptrdiff_t>(std::min(rows, given.size())));
    }
    if (runner_.separates(answer_, query_, part)) return part;
  }
  if (runner_.separates(answer_, query_, given_)) return given_;
  return std::nullopt;
}

// Works in two steps: list each possible row of each used table, then try the subsets of that list
// by growing size. An empty result means nothing was found within the budget, so reached is needed
// to tell how far the search got.
std::optional<Database> Search::smallDatabases(std::size_t below, bool withGiven,
                                               std::size_t& reached) {
  reached = 0;
  // Every row a used table can hold over the domain, as long as they stay within the budget.
  std::vector<PlacedRow> candidates;
  for (std::size_t t = 0; t < schema_.size(); ++t) {
    if (!domain_.tableUsed(t)) continue;
    const std::size_t width = schema_[t].columns.size();
    std::size_t rows = 1;
    // The product stops growing as soon as it passes the budget, so wide tables do not multiply on
    // towards an overflow.
    for (std::size_t c = 0; c < width && rows <= limits_.smallDatabases; ++c)
      rows *= domain_.column(t, c, withGiven).size();
    // One table over the budget ends the whole pass with reached still 0, because leaving out its
    // rows would make the claim of trying every database false.
    if (rows > limits_.smallDatabases || width == 0) return std::nullopt;
    // The digits count like an odometer, one per column with the last one fastest. Columns of 2
    // and 3 values give 6 rows, with digits 00, 01, 02, 10, 11, 12.
    std::vector<std::size_t> digits(width, 0);
    for (std::size_t n = 0; n < rows; ++n) {
      std::vector<std::string> values;
      for (std::size_t c = 0; c < width; ++c)
        values.push_back(domain_.column(t, c, withGiven)[digits[c]]);
      candidates.push_back({t, joinValues(values)});
      for (std::size_t c = width; c-- > 0;) {
        if (++digits[c] < domain_.column(t, c, withGiven).size()) break;
        digits[c] = 0;
      }
    }
  }
  std::optional<Database> found;
  // Sizes grow from 1, so the first hit has the fewest rows of any database over these candidates,
  // the empty one aside.
  for (std::size_t size = 1; size < below; ++size) {
    if (subsetCount(candidates.size(), size, limits_.smallDatabases + 1) > limits_.smallDatabases)
      break;
    forEachSubset(candidates.size(), size, [&](const std::vector<std::size_t>& indexes) {
      std::vector<PlacedRow> rows;
      for (std::size_t i : indexes) rows.push_back(candidates[i]);
      Database database = Database::fromRows(schema_, rows);
      if (!runner_.separates(answer_, query_, database)) return false;
      found = std::move(database);
      return true;
    });
    if (found) return found;
    // Set only after all subsets of this size were tried, so a size broken off by the budget is
    // never reported as searched.
    reached = size;
  }
  return found;
}

// Takes the first sampleRows rows of each used table and, if these alone do not separate the
// queries, replaces one cell at a time. Each trial therefore differs from the sample in a single
// value.
std::optional<Database> Search::changedGivenRows() {
  Database sample = Database::empty(schema_);
  for (std::size_t t = 0; t < schema_.size(); ++t) {
    if (!domain_.tableUsed(t)) continue;
    const auto& rows = given_.tables[t];
    sample.tables[t].assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                             rows.size(), limits_.sampleRows)));
  }
  if (runner_.separates(answer_, query_, sample)) return sample;
  for (std::size_t t = 0; t < schema_.size(); ++t) {
    for (std::size_t r = 0; r < sample.tables[t].size(); ++r) {
      const std::string original = sample.tables[t][r];
      std::vector<std::string> cells = rowValues(original);
      for (std::size_t c = 0; c < cells.size() && c < schema_[t].columns.size(); ++c) {
        const std::string kept = cells[c];
        for (const std::string& value : domain_.changesFor(t, c, limits_.changeValues)) {
          // Putting back the same value would only repeat the run on the unchanged sample.
          if (value == kept) continue;
          cells[c] = value;
          // The change is made on a copy, so the sample keeps its row order and the index r still
          // names the same row after the copy is normalized.
          Database changed = sample;
          changed.tables[t][r] = joinValues(cells);
          changed.normalize();
          if (runner_.separates(answer_, query_, changed)) return changed;
        }
        // Restoring the cell before moving to the next column keeps changes from adding up.
        cells[c] = kept;
      }
    }
  }
  return std::nullopt;
}

std::string Search::smallDescription(std::size_t reached, std::size_t reachedWithGiven) const {
  auto upTo = [](std::size_t rows) {
    // A reached size of 0 means that even the single-row databases were over the budget, and the
    // text says so rather than claiming a search.
    return rows == 0 ? std::string("no database (too many for one row)")
                     : "every database of up to " + counted(rows, "row", "rows") + " in all";
  };
  return upTo(reached) +
         " (tables the queries read) over, for each column, the queries' constants compared "
         "with it (" +
         counted(domain_.constantCount(), "constant", "constants") +
         " in all), their neighbours in byte order (" + std::to_string(domain_.neighbourCount()) +
         ") and " + counted(domain_.freshCount(), "fresh value", "fresh values") + "; " +
         upTo(reachedWithGiven) + " over those and up to " +
         std::to_string(domain_.givenPerColumn()) + " given values of the column";
}

std::string Search::changesDescription() const {
  return "every change of one value in the first " + counted(limits_.sampleRows, "row", "rows") +
         " of each given table to a constant, a neighbour, one of up to " +
         std::to_string(limits_.changeValues) +
         " given values of a column of the same type, or a fresh value";
}

}  // namespace relalg
