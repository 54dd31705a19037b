#include "operators/union.h"

#include "operators/derived_table.h"
#include "storage/set_operations.h"

namespace relalg {

std::string union_(CallContext& context, std::string arguments) {
  TablePair sources = findTablePair(context.catalog, "union", arguments);
  std::string name = nextDerivedTableName(context.catalog);
  Table result = makeDerivedTable(name, sources.first->columns, sources.first->types);
  mergeRows(sources.first->rows, sources.second->rows, context.resultOnlyShown, result.rows);
  context.catalog.addTable(std::move(result));
  return name;
}

}  // namespace relalg
