// The checks made while a query runs: warnings about calls that are valid but probably not
// meant, and errors that name the cause where the plain error would name only its effect (a call
// that is not an operator, a call never closed, text after the query's last ")").
//
// Its hooks go into the query scan's QueryWatch (query_watch.h); they read the catalog as the
// operators see it and never change a table. Before a call runs, its operator's own checks
// (OperatorInfo::review) look at it through a CallReview that this class gives them; a select
// condition's review is followed by the checks that read rows (row_sample_checks.h). The errors
// are explained whether or not warnings are enabled; with warnings off nothing else is done.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/table_catalog.h"
#include "condition/condition_checks.h"
#include "diagnostics/input_checks.h"
#include "diagnostics/row_sample_checks.h"
#include "diagnostics/warnings.h"
#include "input/input_layout.h"
#include "input/input_reader.h"
#include "operators/operator_table.h"
#include "query/query_tree.h"
#include "query/query_watch.h"

namespace relalg {

// A query that cannot be evaluated: what to tell, and where in the query text
// (EvaluationError::kNoPosition when nowhere in particular).
struct QueryProblem {
  std::string message;
  std::size_t position;
};

class QueryChecks {
 public:
  // `tree` is `query` parsed, the tree the evaluation runs. `notes` (may be null) gives the
  // copied first lines of input tables, `layout` (may be null) where the input's lines went.
  // `inputRows` (null: `catalog`) holds the input tables with their rows, first and in input
  // order, where the calls read tables that hold none. All must outlive the checks.
  QueryChecks(TableCatalog& catalog, const QueryTree& tree, std::string_view query,
              Warnings& warnings, const InputNotes* notes, const InputLayout* layout,
              const TableCatalog* inputRows = nullptr);

  // Hooks for the QueryWatch.
  void beforeCall(const OperatorCall& call);
  void afterCall(const OperatorCall& call, std::string_view result);
  void otherCall(const TextCall& call, std::string_view name);
  void unclosedCall(const UnclosedCall& call, std::string_view name);
  void explainError(EvaluationError& error);

  // Why the query's result `result` names no table. `inputBytes` is the size of the input file.
  QueryProblem missingResult(std::string_view result, std::size_t inputBytes) const;

  // Warnings about a result that names a table: calls never closed, several tables of its name.
  void checkResult(std::string_view result);

 private:
  // A call that is no operator call, or one never closed: its name, cut to kKeptNameBytes, and
  // where it starts.
  struct OtherCall {
    std::string name;
    std::size_t position;
    const TextCall* call;  // null for a call never closed
  };
  struct Span {
    std::size_t from;
    std::size_t to;
    bool holds(std::size_t position) const { return position > from && position < to; }
  };

  void warn(const std::string& message, std::size_t position);
  // A warning about a part of the current call's arguments, given once per call.
  void warnAbout(const std::string& message, const OperatorCall& call, std::size_t offset);

  // What an operator's checks (OperatorInfo::review) see of the current call.
  class CallUnderReview;
  friend class CallUnderReview;

  // The checks of a select condition that the operator's own checks ask for: the condition
  // review's notes, then orderings and literals tried on the rows, then indented query lines.
  void checkCondition(const OperatorCall& call, const Table& source,
                      const ConditionSyntax& condition, TextRange at);
  std::string notOperatorMessage(const OtherCall& call) const;
  // What may explain that no table is named `name`, to follow an error about it ("" for nothing):
  // a rename that ran before, a line of the input that starts with the name, a near name.
  std::string whyMissing(std::string_view name) const;
  std::string nearTableName(std::string_view name) const;
  // Condition bytes that the indentation of a query line put there.
  void checkIndentedLines(const OperatorCall& call, TextRange condition);
  // The table's header line, and whether it is an input table or one a call made.
  std::string describe(const Table& table) const;

  TableCatalog& catalog_;
  const QueryTree& tree_;
  std::string_view query_;
  Warnings& warnings_;
  const InputLayout* layout_;
  std::size_t inputTables_;  // the catalog's first tables
  RowSampleChecks samples_;
  Span current_{0, 0};
  std::vector<std::string> currentSources_;  // the names the current call looks up
  std::set<std::string> currentMessages_;    // warnAbout's, for the current call
  // Calls that are no operator calls, in a place where a table belongs, not yet handed to an
  // operator that ran.
  std::vector<OtherCall> pendingOther_;
  std::vector<OtherCall> unclosed_;
  // The renames that ran, each as a call that took a name away.
  struct Rename {
    std::string from;
    std::string to;
    std::size_t position;
    std::string call;  // as the rename got it
    std::string copy;  // the same rename of a copy of the table
  };
  std::vector<Rename> renames_;
};

}  // namespace relalg
