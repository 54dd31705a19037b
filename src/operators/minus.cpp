#include "operators/minus.h"

#include "operators/derived_table.h"
#include "storage/set_operations.h"

namespace relalg {

std::string minus(CallContext& context, std::string arguments) {
  TablePair sources = findTablePair(context.catalog, "minus", arguments);
  std::string name = nextDerivedTableName(context.catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);
  filterRows(sources.first->rows, sources.second->rows, Membership::kNotInB, result.rows);
  context.catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
