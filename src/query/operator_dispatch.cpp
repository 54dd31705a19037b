#include "query/operator_dispatch.h"

#include "base/evaluation_error.h"
#include "operators/minus.h"
#include "operators/product.h"
#include "operators/project.h"
#include "operators/rename.h"
#include "operators/select.h"
#include "operators/union.h"
#include "query/list_release.h"
#include "query/query_evaluator.h"

namespace relalg {

std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments,
                        bool outermost, AfterQuery after) {
  if (keyword == "product") return product(catalog, std::move(arguments));
  if (keyword == "rename") return rename(catalog, std::move(arguments));
  if (keyword == "select") return select(catalog, std::move(arguments));
  if (keyword == "union")
    return union_(catalog, std::move(arguments),
                  outermost ? UnionResult::kMergeOnly : UnionResult::kList);
  if (keyword == "minus")
    return minus(catalog, std::move(arguments),
                 outermost && after == AfterQuery::kResultOnly ? FirstSideUse::kLastUse
                                                               : FirstSideUse::kReadLater);
  if (keyword == "project") return project(catalog, std::move(arguments));
  throw EvaluationError("unknown operator \"" + std::string(keyword) + "\"");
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
