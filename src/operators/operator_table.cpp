#include "operators/operator_table.h"

#include <array>

#include "base/split_fields.h"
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

std::vector<std::string> sourceTableNames(const OperatorInfo& info, std::string_view arguments) {
  if (info.form == ArgumentForm::kTableAndCondition)
    return {std::string(arguments.substr(0, arguments.find(',')))};
  std::vector<std::string> pieces;
  splitFields(arguments, pieces, ",");
  std::size_t sources = info.form == ArgumentForm::kTwoTables ? 2 : 1;
  if (pieces.size() > sources) pieces.resize(sources);
  return pieces;
}

}  // namespace relalg
