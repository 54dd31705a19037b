#include "sql/query_translation.h"

#include <numeric>

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "operators/derived_table.h"
#include "query/operator_dispatch.h"
#include "query/query_evaluator.h"
#include "sql/export_refusal.h"
#include "sql/sql_condition.h"

namespace relalg {

namespace {

std::vector<std::size_t> allColumns(std::size_t count) {
  std::vector<std::size_t> picks(count);
  std::iota(picks.begin(), picks.end(), std::size_t{0});
  return picks;
}

std::string distinctIfNeeded(bool sourcesDistinct) {
  return sourcesDistinct ? "SELECT " : "SELECT DISTINCT ";
}

}  // namespace

void QueryTranslator::addInputTable(const Table& table, SqlRelation relation) {
  Table shape;
  shape.name = table.name;
  shape.columns = table.columns;
  shape.types = table.types;
  Table& added = tables_.addTable(std::move(shape));
  relations_.emplace(&added, std::move(relation));
}

SqlRelation QueryTranslator::newRelation(const Table& table, bool distinct) {
  return {names_.take(table.name), columnIdentifiers(table.columns), distinct};
}

std::string QueryTranslator::columnList(const SqlRelation& from,
                                        const std::vector<std::size_t>& picks,
                                        const std::vector<std::string>& names,
                                        std::string_view qualifier) const {
  std::string list;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    if (i > 0) list += ", ";
    const std::string& column = from.columns[picks[i]];
    if (!qualifier.empty()) list += std::string(qualifier) + ".";
    list += quoteIdentifier(column);
    if (!qualifier.empty() || names[i] != column) list += " AS " + quoteIdentifier(names[i]);
  }
  return list;
}

void QueryTranslator::addStep(const Table* table, SqlRelation relation, std::string call,
                              std::string select, std::string note) {
  relations_[table] = relation;
  steps_.push_back({std::move(relation), std::move(call), std::move(select), std::move(note)});
}

std::string QueryTranslator::joinSelect(const Table& first, const Table& second,
                                        const SqlRelation& left, const SqlRelation& right,
                                        const std::vector<std::string>& names) const {
  // As relalg joins: all of A's columns, then B's whose names A lacks; each name both have is
  // compared on its first column in each.
  std::vector<std::size_t> rightPicks;
  std::string condition;
  // Two rows of B that a row of A meets differ in a column left out only where B repeats a
  // shared name: only then can two pairs give one row.
  bool repeatsShared = false;
  for (std::size_t j = 0; j < second.columns.size(); ++j) {
    int i = first.columnIndex(second.columns[j]);
    if (i < 0) {
      rightPicks.push_back(j);
    } else if (second.columnIndex(second.columns[j]) != static_cast<int>(j)) {
      repeatsShared = true;
    } else {
      if (!condition.empty()) condition += " AND ";
      condition += "\"t1\"." + quoteIdentifier(left.columns[static_cast<std::size_t>(i)]) +
                   std::string(byteOrder(dialect_)) + " = \"t2\"." +
                   quoteIdentifier(right.columns[j]);
    }
  }
  std::vector<std::string> leftNames(names.begin(), names.begin() + left.columns.size());
  std::vector<std::string> rightNames(names.begin() + left.columns.size(), names.end());
  std::string select = distinctIfNeeded(left.distinct && right.distinct && !repeatsShared) +
                       columnList(left, allColumns(left.columns.size()), leftNames, "\"t1\"");
  if (!rightPicks.empty()) select += ", " + columnList(right, rightPicks, rightNames, "\"t2\"");
  select += " FROM " + quoteIdentifier(left.identifier) + " AS \"t1\"";
  if (condition.empty())
    return select + " CROSS JOIN " + quoteIdentifier(right.identifier) + " AS \"t2\"";
  return select + " JOIN " + quoteIdentifier(right.identifier) + " AS \"t2\" ON " + condition;
}

TranslatedQuery QueryTranslator::translate(std::string_view query) {
  std::string resultName =
      evaluateQuery(query, [this](const OperatorCall& call, std::string arguments) {
        return runCall(call.keyword(), std::move(arguments));
      });
  Table* result = tables_.findLatestTable(resultName);
  if (result == nullptr) {
    if (query.empty()) throw EvaluationError("the query is empty");
    throw EvaluationError("the query's result " + quoted(resultName) + " names no table");
  }
  return {std::move(steps_), relationOf(result)};
}

std::string QueryTranslator::runCall(std::string_view keyword, std::string arguments) {
  std::string call = std::string(keyword) + "(" + arguments + ")";
  std::vector<std::string> pieces = splitArguments(arguments);
  auto findPiece = [&](std::size_t i) {
    return i < pieces.size() ? tables_.findLatestTable(pieces[i]) : nullptr;
  };
  const std::string from = " FROM ";

  if (keyword == "rename") {
    Table* target = findPiece(0);
    std::string name = runOperator(tables_, keyword, arguments);
    SqlRelation old = relationOf(target);
    SqlRelation renamed = newRelation(*target, old.distinct);
    std::string select = "SELECT " +
                         columnList(old, allColumns(old.columns.size()), renamed.columns, "") +
                         from + quoteIdentifier(old.identifier);
    addStep(target, std::move(renamed), std::move(call), std::move(select), {});
    return name;
  }

  if (keyword == "select") {
    std::size_t comma = arguments.find(',');
    std::string_view tableName = arguments, condition = arguments;
    if (comma != std::string::npos) {
      tableName = std::string_view(arguments).substr(0, comma);
      condition = std::string_view(arguments).substr(comma + 1);
    }
    Table* source = tables_.findLatestTable(tableName);
    std::string name = runOperator(tables_, keyword, arguments);
    const SqlRelation& input = relationOf(source);
    std::vector<std::string> references;
    for (const std::string& column : input.columns) references.push_back(quoteIdentifier(column));
    SqlCondition where = conditionToSql(*source, condition, references, dialect_);
    SqlRelation result = newRelation(newest(), true);
    std::string select = distinctIfNeeded(input.distinct) +
                         columnList(input, allColumns(input.columns.size()), result.columns, "") +
                         from + quoteIdentifier(input.identifier);
    if (where.kind == SqlCondition::Kind::kNever) select += " WHERE FALSE";
    if (where.kind == SqlCondition::Kind::kExpression) select += " WHERE " + where.expression;
    addStep(&newest(), std::move(result), std::move(call), std::move(select), {});
    return name;
  }

  if (keyword == "project") {
    Table* source = findPiece(0);
    std::string name = runOperator(tables_, keyword, arguments);
    // As relalg matches them: source columns outer, list entries inner.
    std::vector<std::size_t> picks;
    for (std::size_t column = 0; column < source->columns.size(); ++column)
      for (std::size_t entry = 1; entry < pieces.size(); ++entry)
        if (source->columns[column] == pieces[entry]) picks.push_back(column);
    const SqlRelation& input = relationOf(source);
    SqlRelation result = newRelation(newest(), true);
    std::string select = "SELECT DISTINCT " + columnList(input, picks, result.columns, "") + from +
                         quoteIdentifier(input.identifier);
    addStep(&newest(), std::move(result), std::move(call), std::move(select), {});
    return name;
  }

  // product, join, union, minus and intersect: two tables.
  Table* first = pieces.size() >= 2 ? findPiece(0) : nullptr;
  Table* second = pieces.size() >= 2 ? findPiece(1) : nullptr;
  std::string name = runOperator(tables_, keyword, arguments);
  const SqlRelation& left = relationOf(first);
  const SqlRelation& right = relationOf(second);
  SqlRelation result = newRelation(newest(), true);
  std::string select, note;
  if (keyword == "product") {
    std::vector<std::string> leftNames(result.columns.begin(),
                                       result.columns.begin() + left.columns.size());
    std::vector<std::string> rightNames(result.columns.begin() + left.columns.size(),
                                        result.columns.end());
    select = distinctIfNeeded(left.distinct && right.distinct) +
             columnList(left, allColumns(left.columns.size()), leftNames, "\"t1\"") + ", " +
             columnList(right, allColumns(right.columns.size()), rightNames, "\"t2\"") + from +
             quoteIdentifier(left.identifier) + " AS \"t1\" CROSS JOIN " +
             quoteIdentifier(right.identifier) + " AS \"t2\"";
  } else if (keyword == "join") {
    select = joinSelect(*first, *second, left, right, result.columns);
    if (result.columns.size() == left.columns.size() + right.columns.size())
      note = "no column name is shared, so every pair of rows is kept";
  } else if (left.columns.size() == right.columns.size()) {
    std::string_view operation = keyword == "union"   ? " UNION SELECT "
                                 : keyword == "minus" ? " EXCEPT SELECT "
                                                      : " INTERSECT SELECT ";
    select = "SELECT " + columnList(left, allColumns(left.columns.size()), result.columns, "") +
             from + quoteIdentifier(left.identifier) + std::string(operation) +
             columnList(right, allColumns(right.columns.size()), right.columns, "") + from +
             quoteIdentifier(right.identifier);
  } else if (keyword == "intersect") {
    // Rows of other widths never equal a row of the first table (no value holds a ","), so
    // nothing is kept.
    select = "SELECT " + columnList(left, allColumns(left.columns.size()), result.columns, "") +
             from + quoteIdentifier(left.identifier) + " WHERE FALSE";
    note = "a row of " + std::to_string(right.columns.size()) + " values is never a row of " +
           std::to_string(left.columns.size()) + ", so nothing is kept";
  } else if (keyword == "minus") {
    // Rows of other widths never equal a row of the first table (no value holds a ","), so
    // nothing of it goes.
    select = distinctIfNeeded(left.distinct) +
             columnList(left, allColumns(left.columns.size()), result.columns, "") + from +
             quoteIdentifier(left.identifier);
    note = "a row of " + std::to_string(right.columns.size()) + " values is never a row of " +
           std::to_string(left.columns.size()) + ", so nothing is taken away";
  } else {
    throw ExportRefusal("union: " + quoted(pieces[0]) + " has " +
                        std::to_string(left.columns.size()) + " columns and " + quoted(pieces[1]) +
                        " has " + std::to_string(right.columns.size()) +
                        "; relalg keeps the rows of both under the first one's columns, which " +
                        "a SQL table cannot hold");
  }
  addStep(&newest(), std::move(result), std::move(call), std::move(select), std::move(note));
  return name;
}

}  // namespace relalg
