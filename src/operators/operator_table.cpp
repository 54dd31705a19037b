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
    OperatorInfo{"product", ArgumentForm::kTwoTables, false, " x ", product},
    OperatorInfo{"union", ArgumentForm::kTwoTables, true, " + ", union_},
    OperatorInfo{"minus", ArgumentForm::kTwoTables, true, " - ", minus},
    OperatorInfo{"intersect", ArgumentForm::kTwoTables, true, " & ", intersect},
    OperatorInfo{"join", ArgumentForm::kTwoTables, false, " join ", join},
    OperatorInfo{"project", ArgumentForm::kTableAndColumns, false, "", project},
    OperatorInfo{"rename", ArgumentForm::kTableAndName, false, "", rename},
    OperatorInfo{"select", ArgumentForm::kTableAndCondition, false, "", select},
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
