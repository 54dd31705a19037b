#include "sql/query_translation.h"

#include <numeric>

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "operators/argument_reading.h"
#include "operators/operator_table.h"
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

std::string QueryTranslator::run(const QueryTree& query, const QueryWatch* watch) {
  return evaluateQuery(
      query,
      [this](const OperatorCall& call, std::string arguments) { return runCall(call, arguments); },
      watch);
}

TranslatedQuery QueryTranslator::result(std::string_view resultName) {
  return {std::move(steps_), relationOf(tables_.findLatestTable(resultName))};
}

std::string QueryTranslator::runCall(const OperatorCall& operatorCall,
                                     const std::string& arguments) {
  const ArgumentReading& reading = operatorCall.reading;
  std::string call = std::string(operatorCall.keyword()) + "(" + arguments + ")";
  auto source = [&](std::size_t i) {
    return i < reading.sources.size() ? tables_.findLatestTable(reading.sources[i].in(arguments))
                                      : nullptr;
  };
  // Runs relalg's own operator on the tables without rows: it looks the names up, numbers the
  // result and reports errors as relalg does.
  auto run = [&] {
    CallContext context{tables_, false};
    return operatorCall.info.run(context, arguments);
  };
  const std::string from = " FROM ";

  switch (operatorCall.info.kind) {
    case OperatorKind::kRename: {
      Table* target = source(0);
      std::string name = run();
      SqlRelation old = relationOf(target);
      SqlRelation renamed = newRelation(*target, old.distinct);
      std::string select = "SELECT " +
                           columnList(old, allColumns(old.columns.size()), renamed.columns, "") +
                           from + quoteIdentifier(old.identifier);
      addStep(target, std::move(renamed), std::move(call), std::move(select), {});
      return name;
    }
    case OperatorKind::kSelect: {
      Table* table = source(0);
      std::string name = run();
      const SqlRelation& input = relationOf(table);
      std::vector<std::string> references;
      for (const std::string& column : input.columns) references.push_back(quoteIdentifier(column));
      SqlCondition where =
          conditionToSql(*table, reading.condition->in(arguments), references, dialect_);
      SqlRelation result = newRelation(newest(), true);
      std::string select = distinctIfNeeded(input.distinct) +
                           columnList(input, allColumns(input.columns.size()), result.columns, "") +
                           from + quoteIdentifier(input.identifier);
      if (where.kind == SqlCondition::Kind::kNever) select += " WHERE FALSE";
      if (where.kind == SqlCondition::Kind::kExpression) select += " WHERE " + where.expression;
      addStep(&newest(), std::move(result), std::move(call), std::move(select), {});
      return name;
    }
    case OperatorKind::kProject: {
      Table* table = source(0);
      std::string name = run();
      // As relalg matches them: source columns outer, list entries inner.
      std::vector<std::size_t> picks;
      for (std::size_t column = 0; column < table->columns.size(); ++column)
        for (TextRange entry : reading.columns)
          if (table->columns[column] == entry.in(arguments)) picks.push_back(column);
      const SqlRelation& input = relationOf(table);
      SqlRelation result = newRelation(newest(), true);
      std::string select = "SELECT DISTINCT " + columnList(input, picks, result.columns, "") +
                           from + quoteIdentifier(input.identifier);
      addStep(&newest(), std::move(result), std::move(call), std::move(select), {});
      return name;
    }
    case OperatorKind::kProduct:
    case OperatorKind::kJoin:
    case OperatorKind::kUnion:
    case OperatorKind::kMinus:
    case OperatorKind::kIntersect:
      break;
  }

  // product, join, union, minus and intersect: two tables.
  Table* first = reading.sources.size() >= 2 ? source(0) : nullptr;
  Table* second = reading.sources.size() >= 2 ? source(1) : nullptr;
  std::string name = run();
  OperatorKind kind = operatorCall.info.kind;
  const SqlRelation& left = relationOf(first);
  const SqlRelation& right = relationOf(second);
  SqlRelation result = newRelation(newest(), true);
  std::string select, note;
  if (kind == OperatorKind::kProduct) {
    std::vector<std::string> leftNames(result.columns.begin(),
                                       result.columns.begin() + left.columns.size());
    std::vector<std::string> rightNames(result.columns.begin() + left.columns.size(),
                                        result.columns.end());
    select = distinctIfNeeded(left.distinct && right.distinct) +
             columnList(left, allColumns(left.columns.size()), leftNames, "\"t1\"") + ", " +
             columnList(right, allColumns(right.columns.size()), rightNames, "\"t2\"") + from +
             quoteIdentifier(left.identifier) + " AS \"t1\" CROSS JOIN " +
             quoteIdentifier(right.identifier) + " AS \"t2\"";
  } else if (kind == OperatorKind::kJoin) {
    select = joinSelect(*first, *second, left, right, result.columns);
    if (result.columns.size() == left.columns.size() + right.columns.size())
      note = "no column name is shared, so every pair of rows is kept";
  } else if (left.columns.size() == right.columns.size()) {
    std::string_view operation = kind == OperatorKind::kUnion   ? " UNION SELECT "
                                 : kind == OperatorKind::kMinus ? " EXCEPT SELECT "
                                                                : " INTERSECT SELECT ";
    select = "SELECT " + columnList(left, allColumns(left.columns.size()), result.columns, "") +
             from + quoteIdentifier(left.identifier) + std::string(operation) +
             columnList(right, allColumns(right.columns.size()), right.columns, "") + from +
             quoteIdentifier(right.identifier);
  } else if (kind == OperatorKind::kIntersect) {
    // Rows of other widths never equal a row of the first table (no value holds a ","), so
    // nothing is kept.
    select = "SELECT " + columnList(left, allColumns(left.columns.size()), result.columns, "") +
             from + quoteIdentifier(left.identifier) + " WHERE FALSE";
    note = "a row of " + std::to_string(right.columns.size()) + " values is never a row of " +
           std::to_string(left.columns.size()) + ", so nothing is kept";
  } else if (kind == OperatorKind::kMinus) {
    // Rows of other widths never equal a row of the first table (no value holds a ","), so
    // nothing of it goes.
    select = distinctIfNeeded(left.distinct) +
             columnList(left, allColumns(left.columns.size()), result.columns, "") + from +
             quoteIdentifier(left.identifier);
    note = "a row of " + std::to_string(right.columns.size()) + " values is never a row of " +
           std::to_string(left.columns.size()) + ", so nothing is taken away";
  } else {
    throw ExportRefusal("union: " + quoted(reading.sources[0].in(arguments)) + " has " +
                        std::to_string(left.columns.size()) + " columns and " +
                        quoted(reading.sources[1].in(arguments)) + " has " +
                        std::to_string(right.columns.size()) +
                        "; relalg keeps the rows of both under the first one's columns, which " +
                        "a SQL table cannot hold");
  }
  addStep(&newest(), std::move(result), std::move(call), std::move(select), std::move(note));
  return name;
}

}  // namespace relalg
