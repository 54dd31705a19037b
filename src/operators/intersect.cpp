#include "operators/intersect.h"

#include "operators/derived_table.h"
#include "storage/set_operations.h"

namespace relalg {

std::string intersect(CallContext& context, std::string arguments) {
  TablePair sources = findTablePair(context.catalog, "intersect", arguments);
  std::string name = nextDerivedTableName(context.catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);
  filterRows(sources.first->rows, sources.second->rows, Membership::kInB, result.rows);
  context.catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
