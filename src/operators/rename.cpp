#include "operators/rename.h"

#include "base/evaluation_error.h"
#include "operators/argument_reading.h"
#include "operators/derived_table.h"

namespace relalg {

namespace {
[[noreturn]] void badForm(std::string_view arguments) {
  throw EvaluationError("rename expects rename(T,N(c1,c2,...)), got " + quoted(arguments));
}
}  // namespace

std::string rename(CallContext& context, std::string arguments) {
  TableCatalog& catalog = context.catalog;
  ArgumentReading reading = readArguments(ArgumentForm::kTableAndName, arguments);
  if (!reading.newName) badForm(arguments);

  std::string_view targetName = reading.sources[0].in(arguments);
  Table& target = findSourceTable(catalog, "rename", targetName);
  std::size_t newColumns = reading.columns.size();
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

}  // namespace relalg
