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

const std::array kOperators = {
    OperatorInfo{"product", OperatorKind::kProduct, ArgumentForm::kTwoTables, false, "product(A,B)",
                 " x ", product},
    OperatorInfo{"union", OperatorKind::kUnion, ArgumentForm::kTwoTables, true, "union(A,B)", " + ",
                 union_},
    OperatorInfo{"minus", OperatorKind::kMinus, ArgumentForm::kTwoTables, true, "minus(A,B)", " - ",
                 minus},
    OperatorInfo{"intersect", OperatorKind::kIntersect, ArgumentForm::kTwoTables, true,
                 "intersect(A,B)", " & ", intersect},
    OperatorInfo{"join", OperatorKind::kJoin, ArgumentForm::kTwoTables, false,
                 "join(A,B) (on the column names A and B share)", " join ", join},
    OperatorInfo{"project", OperatorKind::kProject, ArgumentForm::kTableAndColumns, false,
                 "project(T,c1,c2,...)", "", project},
    OperatorInfo{"rename", OperatorKind::kRename, ArgumentForm::kTableAndName, false,
                 "rename(T,N(c1,c2,...))", "", rename},
    OperatorInfo{"select", OperatorKind::kSelect, ArgumentForm::kTableAndCondition, false,
                 "select(T,condition)", "", select},
};

}  // namespace

std::span<const OperatorInfo> operatorTable() {
  return kOperators;
}

const OperatorInfo* findOperator(std::string_view keyword) {
  for (const OperatorInfo& info : kOperators)
    if (info.keyword == keyword) return &info;
  return nullptr;
}

}  // namespace relalg
