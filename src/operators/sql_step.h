// An operator call as one step of relalg-sql's script, `name AS (SELECT ...)`: what an
// operator's SQL step (OperatorInfo::sql) is given and returns.
//
// relalg-sql runs relalg's own operator on tables without rows first, so a step is written only
// for a call relalg can evaluate, and it is given the tables as the call left them. A step that
// SQL cannot say the way relalg means it throws ExportRefusal (sql_text/export_refusal.h) with
// the reason; it never reads past the tables and relations it is given.
#pragma once

#include <string>
#include <vector>

#include "catalog/table.h"
#include "operators/call_arguments.h"
#include "sql_text/dialect.h"
#include "sql_text/sql_relation.h"

namespace relalg {

struct SqlStepInput {
  const CallArguments& arguments;
  // The tables the call's sources looked up to, in order (as many as OperatorInfo::tables), and
  // the relations they stood for before the call ran.
  const std::vector<const Table*>& tables;
  const std::vector<const SqlRelation*>& relations;
  // The table the call made, or the source it renamed, and the relation that will stand for it
  // (its identifier and column identifiers; `distinct` is the step's to tell).
  const Table& result;
  const SqlRelation& output;
  Dialect dialect;
};

struct SqlStepText {
  std::string select;    // the SELECT that computes the step
  std::string note;      // why it reads as it does, where that is not plain; may be empty
  bool distinct = true;  // the step holds no row twice
};

}  // namespace relalg
