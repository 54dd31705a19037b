#include "operators/rename.h"

#include "base/evaluation_error.h"
#include "base/split_fields.h"
#include "operators/derived_table.h"

namespace relalg {

namespace {
[[noreturn]] void badForm(std::string_view arguments) {
  throw EvaluationError("rename expects rename(T,N(c1,c2,...)), got " + quoted(arguments));
}
}  // namespace

std::string rename(CallContext& context, std::string arguments) {
  TableCatalog& catalog = context.catalog;
  std::vector<std::string> pieces = splitArguments(arguments);
  if (pieces.size() < 2 || pieces[1].find('(') == std::string::npos) badForm(arguments);
  std::vector<std::string> head;
  splitFields(pieces[1], head, "(");
  if (head.size() < 2) badForm(arguments);

  Table& target = findSourceTable(catalog, "rename", pieces[0]);
  std::size_t newColumns = pieces.size() - 1;
  if (newColumns > target.columns.size())
    throw EvaluationError(
        "rename: " + quoted(pieces[0]) + " has " + std::to_string(target.columns.size()) +
        " columns, but " + std::to_string(newColumns) + " new column names were given in " +
        quoted(arguments) + "; rename takes rename(T,N(c1,c2,...)) with at most " +
        "one new name per column");

  pieces[1] = head[1];
  pieces.back().pop_back();  // the ")" that closes the column list
  for (std::size_t i = 1; i < pieces.size(); ++i) target.columns[i - 1] = pieces[i];
  std::string newName = head[0];
  catalog.renameTable(target, newName);
  return newName;
}

}  // namespace relalg
