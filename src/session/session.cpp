/*
 * Takes a query run from input text to outcome, handing the checks what they need at each stage.
 * Reading an input records which catalog it filled, and a later run compares that address with its
 * own catalog to decide whether the notes on the input's lines still apply. Evaluation errors and
 * exhausted memory become fields of the outcome.
 */
#include "session/session.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "input/input_reader.h"
#include "query/operator_dispatch.h"

namespace relalg {

int readInputFile(const std::string& path, FileHandle& file, FileContent& content) {
  if (int error = openInput(path, file); error != 0) return error;
  content = readWholeFile(file);
  return content.errorNumber;
}

std::string inputFileMessage(const std::string& path, int errorNumber) {
  return "cannot read input file " + quoted(path) + ": " + systemReason(errorNumber);
}

Session::Session(const RunSettings& settings, std::ostream& diagnostics)
    : checks_(settings, diagnostics) {}

std::string Session::readInput(char* bytes, std::size_t size, TableCatalog& catalog,
                               OutputBuffer& echo) {
  checks_.forgetInput();
  readInto_ = &catalog;
  // The qualifier is needed: inside the class the plain name finds only the member overloads,
  // which hide the free function.
  return relalg::readInput(bytes, size, catalog, echo, checks_.inputNotes(), checks_.inputLayout());
}

std::string Session::readInput(std::string_view text, TableCatalog& catalog) {
  std::shared_ptr<char> bytes(new char[text.size() + 1], std::default_delete<char[]>());
  std::memcpy(bytes.get(), text.data(), text.size());
  OutputBuffer noEcho(-1);
  std::string query = readInput(bytes.get(), text.size(), catalog, noEcho);
  // The catalog's rows point into these bytes, which would otherwise be freed on return.
  catalog.keepBuffer(std::move(bytes));
  return query;
}

void Session::checkInput(const TableCatalog& catalog) {
  checks_.afterInput(catalog);
}

RunOutcome Session::run(const ParsedQuery& query, TableCatalog& catalog, std::size_t inputBytes) {
  return run(
      query, catalog, inputBytes,
      [&catalog](const QueryTree& tree, const QueryWatch* watch) {
        return runQuery(catalog, tree, watch);
      },
      nullptr);
}

RunOutcome Session::run(const ParsedQuery& query, TableCatalog& catalog, std::size_t inputBytes,
                        const Evaluation& evaluate, const TableCatalog* inputRows) {
  // The notes survive if they belong to this catalog or to `inputRows`. Clearing the pointer makes
  // later runs skip this step until another input is read.
  if (readInto_ != nullptr && readInto_ != &catalog && readInto_ != inputRows) {
    checks_.forgetInput();
    readInto_ = nullptr;
  }
  RunOutcome outcome;
  try {
    outcome.result =
        evaluate(query.tree, checks_.watch(catalog, query.tree, query.text, inputRows));
  } catch (const EvaluationError& error) {
    outcome.problem = QueryProblem{error.what(), error.position};
    return outcome;
  } catch (const std::bad_alloc&) {
    outcome.outOfMemory = true;
    return outcome;
  }
  // Evaluation yields just a name, so a query can finish without error and still name no table.
  if (catalog.findLatestTable(outcome.result) == nullptr) {
    outcome.problem = checks_.missingResult(outcome.result, inputBytes);
    return outcome;
  }
  checks_.checkResult(outcome.result);
  return outcome;
}

}  // namespace relalg
