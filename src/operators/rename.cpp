/*
 * Renames a table inside the catalog, warns when the new name is already taken, and writes the
 * same step as SQL. The evaluator and the review both work from the parsed reading of the call,
 * whose ranges are cut out of the argument text when a name is needed. On a malformed call the
 * evaluator throws before it touches the table, while the review returns without a warning.
 */
#include "operators/rename.h"

#include "base/evaluation_error.h"
#include "base/quoted_excerpt.h"
#include "operators/derived_table.h"

namespace relalg {

namespace {
[[noreturn]] void badForm(std::string_view arguments) {
  throw EvaluationError("rename expects rename(T,N(c1,c2,...)), got " + quoted(arguments));
}
}  // namespace

std::string rename(CallContext& context, const CallArguments& call) {
  TableCatalog& catalog = context.catalog;
  const ArgumentReading& reading = call.reading();
  std::string_view arguments = call.text();
  if (!reading.newName) badForm(arguments);

  std::string_view targetName = reading.sources[0].in(arguments);
  Table& target = findSourceTable(catalog, "rename", targetName);
  std::size_t newColumns = reading.columns.size();
  // Checked before the first column is written, so a list that is too long leaves the table as it
  // was. With 3 columns, 4 new names throw, while 2 replace columns 0 and 1 and leave column 2.
  if (newColumns > target.columns.size())
    throw EvaluationError(
        "rename: " + quoted(targetName) + " has " + std::to_string(target.columns.size()) +
        " columns, but " + std::to_string(newColumns) + " new column names were given in " +
        quoted(arguments) + "; rename takes rename(T,N(c1,c2,...)) with at most " +
        "one new name per column");

  for (std::size_t i = 0; i < newColumns; ++i)
    target.columns[i] = std::string(reading.columns[i].in(arguments));
  std::string newName(reading.newName->in(arguments));
  catalog.renameTable(target, newName);
  return newName;
}

void reviewRename(CallReview& review, const CallArguments& arguments) {
  const ArgumentReading& reading = arguments.reading();
  if (!reading.newName) return;
  std::string_view targetName = arguments.source(0);
  std::string_view newName = arguments.in(*reading.newName);
  const Table* target = review.table(targetName);
  const Table* existing = review.table(newName);
  if (target == nullptr || existing == nullptr || existing == target) return;
  // Lookups take the table made last under a name; a rename keeps the table's place.
  const TableCatalog& catalog = review.catalog();
  bool targetIsNewer = false;
  // Whichever of the two is met last decides. With the target at 0 and the existing table at 2,
  // the flag turns true, then false; with them at 3 and 1 it ends true.
  for (std::size_t i = 0; i < catalog.tableCount(); ++i) {
    if (&catalog.tableAt(i) == target) targetIsNewer = true;
    if (&catalog.tableAt(i) == existing) targetIsNewer = false;
  }
  std::string message = "rename: a table named " + quotedExcerpt(newName) + " exists already; ";
  if (targetIsNewer)
    message +=
        "from here on, calls read the renamed " + quotedExcerpt(targetName) + " under that name";
  else
    message += "it was made after " + quotedExcerpt(targetName) +
               ", so later calls and standard output still read it, not the renamed table";
  review.warnAt(message, reading.newName->offset);
}

SqlStepText renameSql(const SqlStepInput& input) {
  // New column names neither add nor drop rows, so the step passes on old.distinct.
  const SqlRelation& old = *input.relations[0];
  return {"SELECT " + columnList(old, allColumns(old.columns.size()), input.output.columns, "") +
              fromClause(old),
          {},
          old.distinct};
}

}  // namespace relalg
