#include "query/operator_dispatch.h"

#include "base/evaluation_error.h"
#include "operators/operator_table.h"
#include "query/list_release.h"
#include "query/query_evaluator.h"

namespace relalg {

std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments,
                        bool outermost, AfterQuery after) {
  const OperatorInfo* info = findOperator(keyword);
  if (info == nullptr) throw EvaluationError("unknown operator \"" + std::string(keyword) + "\"");
  static const std::vector<const Table*> nothing;
  CallContext context{catalog, outermost && after == AfterQuery::kResultOnly ? &nothing : nullptr,
                      outermost};
  return info->run(context, std::move(arguments));
}

std::string runQuery(TableCatalog& catalog, std::string_view query, std::size_t releasableListBytes,
                     AfterQuery after, const QueryWatch* watch) {
  ListReleaser releaser(catalog, query, releasableListBytes);
  return evaluateQuery(
      query,
      [&](std::string_view keyword, std::string arguments, bool outermost) {
        return runOperator(catalog, keyword, std::move(arguments), outermost, after);
      },
      [&](std::size_t position, std::string_view pending) {
        releaser.afterOperator(position, pending);
      },
      watch);
}

}  // namespace relalg
