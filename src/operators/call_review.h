// What an operator's checks (OperatorInfo::review) may ask and tell about a call before it runs:
// the tables its names look up to, and warnings about the call. The diagnostics layer implements
// it; an operator's checks only read, and never change a table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/split_fields.h"
#include "catalog/table_catalog.h"
#include "condition/condition_syntax.h"

namespace relalg {

class CallReview {
 public:
  virtual ~CallReview() = default;

  // The tables as the call will find them.
  virtual const TableCatalog& catalog() const = 0;
  // The table a source name looks up to, as the operator will look it up; null for none.
  const Table* table(std::string_view name) const { return catalog().findLatestTable(name); }

  // A warning about the byte at `offset` of the argument text; the same message is given once
  // per call.
  virtual void warnAt(const std::string& message, std::size_t offset) = 0;
  // A warning placed at the call's keyword.
  virtual void warnAtKeyword(const std::string& message) = 0;
  // Looks a select condition over against the table it filters: `condition` is the tree of the
  // argument text's bytes `at`.
  virtual void reviewCondition(const Table& source, const ConditionSyntax& condition,
                               TextRange at) = 0;
};

}  // namespace relalg
