// The query evaluator with the real operators over a few small tables: the fuzz input is the
// query text. Evaluation errors are expected; crashes, hangs and sanitizer reports are findings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/evaluation_error.h"
#include "catalog/table_catalog.h"
#include "query/operator_dispatch.h"
#include "query/query_evaluator.h"

using namespace relalg;

namespace {

void addTable(TableCatalog& catalog, std::string_view schema,
              std::initializer_list<std::string_view> rows) {
  Table& table = catalog.addTable(Table::fromSchemaLine(schema));
  for (std::string_view row : rows) table.addRow(catalog.arena().storeRow(row));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TableCatalog catalog;
  addTable(catalog, "R(a int,b text,c int)", {"1,x,2", "1,y,3", "10,x,1", "2,,9", "", "1"});
  addTable(catalog, "S(a int,b text)", {"1,x", "z,z", "1, x"});
  addTable(catalog, "T(x int)", {"1", "1,2", "true", "false"});
  addTable(catalog, "E(a int)", {});
  std::string_view query(reinterpret_cast<const char*>(data), size);
  try {
    std::string result = runQuery(catalog, query);
    if (Table* table = catalog.findLatestTable(result)) table->rows.listRows();
  } catch (const EvaluationError&) {
  }
  return 0;
}
