#include "query/operator_dispatch.h"

#include "base/evaluation_error.h"
#include "base/tuning.h"
#include "operators/operator_table.h"
#include "query/query_evaluator.h"
#include "query/query_plan.h"

namespace relalg {

namespace {

std::string runCall(CallContext& context, const OperatorInfo& info,
                    const CallArguments& arguments) {
  return info.run(context, arguments);
}

}  // namespace

std::string runOperator(TableCatalog& catalog, std::string_view keyword, std::string arguments) {
  const OperatorInfo* info = findOperator(keyword);
  if (info == nullptr) throw EvaluationError("unknown operator \"" + std::string(keyword) + "\"");
  CallContext context{catalog, false};
  return runCall(context, *info, CallArguments(info->form, std::move(arguments)));
}

std::string runQuery(TableCatalog& catalog, const QueryTree& query, const QueryWatch* watch) {
  QueryPlan plan(catalog, query);
  return evaluateQuery(
      query,
      [&](const OperatorCall& call) {
        CallContext context{catalog, plan.resultOnlyShown(call.index)};
        std::string result = runCall(context, call.info, call.parsed);
        // A list costs as much memory as its table's lines, and the table makes it again from
        // them if it must: once nothing reads the table, a large list is only memory.
        for (Table* table : plan.lastReadBy(call.index))
          if (table->rows.lineBytes() >= tuning().releasableListBytes) table->rows.releaseList();
        return result;
      },
      watch);
}

std::string runQuery(TableCatalog& catalog, std::string_view query, const QueryWatch* watch) {
  return runQuery(catalog, parseQuery(query), watch);
}

}  // namespace relalg
