/*
 * Keeps the operator entries in one constant array, checks them while compiling, and serves
 * lookups from it. Both public functions hand out a view of that array or a pointer into it, so
 * what they return stays valid for the whole run and nobody has to free it.
 */
#include "operators/operator_table.h"

#include <array>

#include "operators/intersect.h"
#include "operators/join.h"
#include "operators/minus.h"
#include "operators/product.h"
#include "operators/project.h"
#include "operators/rename.h"
#include "operators/select.h"
#include "operators/union.h"

namespace relalg {

namespace {

// keyword, form, usage, trace sign, tables read, renames its source; run, review, SQL step.
constexpr std::array kOperators = {
    OperatorInfo{"product", ArgumentForm::kTwoTables, "product(A,B)", " x ", 2, false, product,
                 reviewProduct, productSql},
    OperatorInfo{"union", ArgumentForm::kTwoTables, "union(A,B)", " + ", 2, false, union_,
                 reviewUnion, unionSql},
    OperatorInfo{"minus", ArgumentForm::kTwoTables, "minus(A,B)", " - ", 2, false, minus,
                 reviewMinus, minusSql},
    OperatorInfo{"intersect", ArgumentForm::kTwoTables, "intersect(A,B)", " & ", 2, false,
                 intersect, reviewIntersect, intersectSql},
    OperatorInfo{"join", ArgumentForm::kTwoTables, "join(A,B) (on the column names A and B share)",
                 " join ", 2, false, join, reviewJoin, joinSql},
    OperatorInfo{"project", ArgumentForm::kTableAndColumns, "project(T,c1,c2,...)", "", 1, false,
                 project, reviewProject, projectSql},
    OperatorInfo{"rename", ArgumentForm::kTableAndName, "rename(T,N(c1,c2,...))", "", 1, true,
                 rename, reviewRename, renameSql},
    OperatorInfo{"select", ArgumentForm::kTableAndCondition, "select(T,condition)", "", 1, false,
                 select, reviewSelect, selectSql},
};

// An empty keyword or a count of zero would compile without complaint, unlike an unbound function
// reference, so these two are tested by value.
constexpr bool complete(const OperatorInfo& info) {
  return !info.keyword.empty() && info.tables > 0;
}

// Evaluated by the static_assert below, so one incomplete entry stops the build.
constexpr bool allComplete() {
  for (const OperatorInfo& info : kOperators)
    if (!complete(info)) return false;
  return true;
}

static_assert(allComplete(), "every operator needs a keyword and the number of tables it reads");

}  // namespace

std::span<const OperatorInfo> operatorTable() {
  return kOperators;
}

// Tries the entries in table order and returns the first match, so a second entry with the same
// keyword would never be found. "Join" matches none of them and gives null.
const OperatorInfo* findOperator(std::string_view keyword) {
  for (const OperatorInfo& info : kOperators)
    if (info.keyword == keyword) return &info;
  return nullptr;
}

}  // namespace relalg
