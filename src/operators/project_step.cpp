// project's checks and SQL step (project.h), beside its evaluation in project.cpp.
#include <vector>

#include "base/near_names.h"
#include "base/quoted_excerpt.h"
#include "operators/project.h"

namespace relalg {

namespace {

std::string columnNames(const Table& table) {
  if (table.columns.empty()) return "it has no columns";
  std::string list = "its columns are ";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    list += (i > 0 ? ", " : "") + quotedExcerpt(table.columns[i]);
  return list;
}

}  // namespace

void reviewProject(CallReview& review, const CallArguments& arguments) {
  const ArgumentReading& reading = arguments.reading();
  if (reading.sources.empty()) return;
  const Table* source = review.table(arguments.source(0));
  if (source == nullptr) return;
  std::vector<TextRange> unknown;
  for (TextRange entry : reading.columns)
    if (source->columnIndex(arguments.in(entry)) < 0) unknown.push_back(entry);
  // With no entry that names a column, the project fails and says so itself.
  if (unknown.size() == reading.columns.size()) return;
  for (TextRange entry : unknown) {
    std::string_view text = arguments.in(entry);
    std::string near = didYouMean(text, source->columns);
    review.warnAt("project: " + quotedExcerpt(text) + " names no column of " +
                      quotedExcerpt(source->name) + ", so it is left out" +
                      (near.empty() ? "; " + columnNames(*source) : near),
                  entry.offset);
  }
}

SqlStepText projectSql(const SqlStepInput& input) {
  const Table& table = *input.tables[0];
  const SqlRelation& source = *input.relations[0];
  // As relalg matches them: source columns outer, list entries inner.
  std::vector<std::size_t> picks;
  for (std::size_t column = 0; column < table.columns.size(); ++column)
    for (TextRange entry : input.arguments.reading().columns)
      if (table.columns[column] == input.arguments.in(entry)) picks.push_back(column);
  return {
      "SELECT DISTINCT " + columnList(source, picks, input.output.columns, "") + fromClause(source),
      {},
      true};
}

}  // namespace relalg
