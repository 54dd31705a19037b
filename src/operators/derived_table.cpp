/*
 * Gives table operators their shared steps: look up the sources, take a fresh name, and build an
 * empty result that the operator fills and adds to the catalog itself.
 */
#include "operators/derived_table.h"

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "catalog/derived_name.h"

namespace relalg {

std::string nextDerivedTableName(TableCatalog& catalog) {
  // The counter moves before it is used, so a counter at 4 becomes 5 and the name is made from 5.
  ++catalog.derivedTableCounter;
  return derivedTableName(catalog.derivedTableCounter);
}

Table makeDerivedTable(std::string name, std::vector<std::string> columns,
                       std::vector<std::string> types) {
  Table table;
  table.name = std::move(name);
  table.columns = std::move(columns);
  table.types = std::move(types);
  return table;
}

Table& findSourceTable(const TableCatalog& catalog, std::string_view operatorName,
                       std::string_view name) {
  Table* table = catalog.findLatestTable(name);
  if (table == nullptr)
    throw EvaluationError(std::string(operatorName) + ": no table named " + quoted(name));
  return *table;
}

TablePair findTablePair(const TableCatalog& catalog, std::string_view operatorName,
                        const CallArguments& arguments) {
  // This check must come first, because source() indexes the list of sources without testing its
  // size. Both pointers may name the same table, as for "A,A".
  if (arguments.reading().sources.size() < 2)
    throw EvaluationError(std::string(operatorName) + " needs two table names, got " +
                          quoted(arguments.text()));
  Table& first = findSourceTable(catalog, operatorName, arguments.source(0));
  Table& second = findSourceTable(catalog, operatorName, arguments.source(1));
  return {&first, &second};
}

}  // namespace relalg
