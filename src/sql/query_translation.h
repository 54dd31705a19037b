// A query as the steps of one SQL statement: relalg's own query scan, run over tables that hold
// their columns but no rows.
//
// Each operator call is run by relalg's own operator on those empty tables, so that names are
// looked up, derived tables numbered, columns matched and renamed, and errors reported exactly
// as relalg does; the call then becomes one step, `name AS (SELECT ...)`, named as relalg names
// its result, whose SELECT the operator's own SQL step writes (operators/sql_step.h). Nothing
// here knows one operator from another; a call whose tables the step cannot be given is refused. A
// step reads the relations (input tables or earlier steps) that the call's tables stand for at that
// point of the query, so a table renamed in place, a derived name that repeats an input table's and
// two tables of one name all read as in relalg.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/table_catalog.h"
#include "query/query_tree.h"
#include "query/query_watch.h"
#include "sql_text/dialect.h"
#include "sql_text/sql_names.h"
#include "sql_text/sql_relation.h"

namespace relalg {

struct SqlStep {
  SqlRelation relation;
  std::string call;    // the operator call it computes, as the operator was handed it
  std::string select;  // the SELECT that computes it
  std::string note;    // why it reads as it does, where that is not plain; may be empty
};

struct TranslatedQuery {
  std::vector<SqlStep> steps;  // in the order relalg runs the calls
  SqlRelation result;
};

class QueryTranslator {
 public:
  // `names` is the space of table and step identifiers, shared with the input tables.
  QueryTranslator(Dialect dialect, SqlNameSpace& names) : dialect_(dialect), names_(names) {}

  // Adds an input table (its name and columns; rows are not needed) and the SQL table that holds
  // it. Input tables are added in input order, before the query is translated.
  void addInputTable(const Table& table, SqlRelation relation);

  // Runs the query's calls on the tables without rows and returns the text the query leaves,
  // normally its result's name. Throws EvaluationError with relalg's message and position for a
  // query relalg cannot evaluate, and ExportRefusal for one SQL cannot say the same way. `watch`,
  // when given, hears of every call as relalg's checks do (query/query_watch.h).
  std::string run(const QueryTree& query, const QueryWatch* watch = nullptr);

  // The tables as relalg's operators leave them, without rows: the catalog the calls read.
  TableCatalog& tables() { return tables_; }

  // The steps run, and the result: the table made last under `resultName`, which must exist.
  TranslatedQuery result(std::string_view resultName);

 private:
  std::string runCall(const OperatorCall& call);
  const SqlRelation& relationOf(const Table* table) const { return relations_.at(table); }
  // The table the last call added.
  const Table& newest() const { return tables_.tableAt(tables_.tableCount() - 1); }

  Dialect dialect_;
  SqlNameSpace& names_;
  TableCatalog tables_;  // the tables without rows, as relalg's operators leave them
  std::unordered_map<const Table*, SqlRelation> relations_;
  std::vector<SqlStep> steps_;
};

}  // namespace relalg
