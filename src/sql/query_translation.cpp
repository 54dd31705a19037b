/*
 * Turns relalg's evaluation of a query into SQL steps. run hands each operator call to runCall,
 * which executes the operator on tables without rows, has that operator write its SELECT, and
 * records the step. relations_ links a catalog table, by address, to the SQL relation it stands
 * for at that moment, so a later call reads the right step. Input tables are added first, then
 * comes run, then result once, since it moves the steps out.
 */
#include "sql/query_translation.h"

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "operators/operator_table.h"
#include "query/query_evaluator.h"
#include "sql_text/export_refusal.h"

namespace relalg {

namespace {

[[noreturn]] void refuse(const std::string& call, const std::string& why) {
  throw ExportRefusal(quoted(call) + ": relalg-sql cannot write this call as SQL: " + why);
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

std::string QueryTranslator::run(const QueryTree& query, const QueryWatch* watch) {
  return evaluateQuery(
      query, [this](const OperatorCall& call) { return runCall(call); }, watch);
}

TranslatedQuery QueryTranslator::result(std::string_view resultName) {
  return {std::move(steps_), relationOf(tables_.findLatestTable(resultName))};
}

std::string QueryTranslator::runCall(const OperatorCall& call) {
  const OperatorInfo& info = call.info;
  const CallArguments& arguments = call.parsed;
  const ArgumentReading& reading = arguments.reading();
  std::string text = std::string(info.keyword) + "(" + std::string(arguments.text()) + ")";
  // The tables the call's names find before it runs: a rename changes its source in place.
  std::vector<const Table*> sources;
  for (TextRange source : reading.sources)
    sources.push_back(tables_.findLatestTable(arguments.in(source)));
  // Compared after the run to tell whether the operator added exactly one table, which is then the
  // newest.
  std::size_t tablesBefore = tables_.tableCount();

  // Runs relalg's own operator on the tables without rows: it looks the names up, numbers the
  // result and reports errors as relalg does.
  CallContext context{tables_, false};
  // Runs before the refusals below, so an error relalg itself reports takes precedence over a
  // refusal to export.
  std::string name = info.run(context, arguments);

  if (sources.size() < info.tables)
    refuse(text, "it names " + std::to_string(sources.size()) + " tables, and " +
                     std::string(info.keyword) + " reads " + std::to_string(info.tables));
  // Names beyond the number of tables the operator reads are dropped here.
  sources.resize(info.tables);
  std::vector<const SqlRelation*> relations;
  for (const Table* source : sources) {
    auto found = source != nullptr ? relations_.find(source) : relations_.end();
    if (found == relations_.end() || found->second.columns.size() != source->columns.size())
      refuse(text, "a table it reads stands for no relation of the script");
    relations.push_back(&found->second);
  }
  const Table* result = nullptr;
  if (info.renamesSource)
    result = sources.front();
  else if (tables_.tableCount() == tablesBefore + 1)
    result = &newest();
  if (result == nullptr) refuse(text, "it made no table");

  SqlRelation relation{names_.take(result->name), columnIdentifiers(result->columns), true};
  SqlStepText step = info.sql({arguments, sources, relations, *result, relation, dialect_});
  relation.distinct = step.distinct;
  // Stored only after the SQL is written: for a rename the result is the source itself, and this
  // overwrites the relation that relations.front() points to.
  relations_[result] = relation;
  steps_.push_back(
      {std::move(relation), std::move(text), std::move(step.select), std::move(step.note)});
  return name;
}

}  // namespace relalg
