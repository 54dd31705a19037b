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
    OperatorInfo{"product", OperatorKind::kProduct, ArgumentForm::kTwoTables, false, " x ", product,
                 ""},
    OperatorInfo{"union", OperatorKind::kUnion, ArgumentForm::kTwoTables, true, " + ", union_, ""},
    OperatorInfo{"minus", OperatorKind::kMinus, ArgumentForm::kTwoTables, true, " - ", minus, ""},
    OperatorInfo{"intersect", OperatorKind::kIntersect, ArgumentForm::kTwoTables, true, " & ",
                 intersect, ""},
    OperatorInfo{"join", OperatorKind::kJoin, ArgumentForm::kTwoTables, false, " join ", join,
                 "on the column names A and B share"},
    OperatorInfo{"project", OperatorKind::kProject, ArgumentForm::kTableAndColumns, false, "",
                 project, ""},
    OperatorInfo{"rename", OperatorKind::kRename, ArgumentForm::kTableAndName, false, "", rename,
                 ""},
    OperatorInfo{"select", OperatorKind::kSelect, ArgumentForm::kTableAndCondition, false, "",
                 select, ""},
};

}  // namespace

std::span<const OperatorInfo> operatorTable() {
  return kOperators;
}

std::string callForm(const OperatorInfo& info) {
  std::string_view arguments;
  switch (info.form) {
    case ArgumentForm::kTwoTables:
      arguments = "(A,B)";
      break;
    case ArgumentForm::kTableAndColumns:
      arguments = "(T,c1,c2,...)";
      break;
    case ArgumentForm::kTableAndName:
      arguments = "(T,N(c1,c2,...))";
      break;
    case ArgumentForm::kTableAndCondition:
      arguments = "(T,condition)";
      break;
  }
  return std::string(info.keyword) + std::string(arguments);
}

const OperatorInfo* findOperator(std::string_view keyword) {
  for (const OperatorInfo& info : kOperators)
    if (info.keyword == keyword) return &info;
  return nullptr;
}

}  // namespace relalg
