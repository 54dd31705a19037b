#include "run/relalg_run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "base/quoted.h"
#include "base/tuning.h"
#include "catalog/table_catalog.h"
#include "diagnostics/run_checks.h"
#include "io/file_io.h"
#include "io/output_buffer.h"
#include "run/result_printer.h"
#include "session/session.h"
#include "storage/row_output.h"

namespace relalg {

namespace {

class Reporter {
 public:
  Reporter(std::ostream& out, const RunPaths& paths) : out_(out), paths_(paths) {}

  void error(const std::string& message, int status) {
    out_ << diagnosticLine("relalg", "error", message);
    raise(status);
  }
  void inputError(int errorNumber) {
    error(inputFileMessage(paths_.input, errorNumber), kExitFileError);
    if (paths_.defaulted && !paths_.usageShown) out_ << kUsage << '\n';
  }
  void outputError(int errorNumber) {
    if (outputReported_) return;
    outputReported_ = true;
    error("cannot write output file " + quoted(paths_.output) + ": " + systemReason(errorNumber),
          kExitFileError);
  }
  void queryError(const std::string& message, std::string_view query, std::size_t position) {
    out_ << queryErrorText("relalg", message, query, position);
    raise(kExitQueryError);
  }
  int status() const { return status_; }

 private:
  void raise(int status) {
    // A file problem outranks a query error.
    if (status > status_) status_ = status;
  }

  std::ostream& out_;
  const RunPaths& paths_;
  int status_ = kExitSuccess;
  bool outputReported_ = false;
};

// Echoes the input, read whole already, into the output, evaluates the query and writes the
// result; every problem goes to the report.
void echoAndEvaluate(FileHandle& input, FileContent content, const FileHandle& output, int stdoutFd,
                     TableCatalog& catalog, Reporter& report, Session& session) {
  OutputBuffer outputFile(output.fd());
  const std::size_t inputBytes = content.size;
  // The echo is mostly the input file itself.
  if (content.wholeFile) outputFile.setSourceFile(input.fd(), content.data.get(), content.size);
  std::string text = session.readInput(content.data.get(), content.size, catalog, outputFile);
  // Rows now end where the reader put a line feed the file may not have.
  outputFile.setSourceFile(-1, nullptr, 0);
  catalog.keepBuffer(std::move(content.data));
  input.close();
  outputFile.flush();  // the whole echo is in the file before evaluation starts
  if (outputFile.failed()) report.outputError(outputFile.errorNumber());
  session.checkInput(catalog);

  std::optional<ParsedQuery> query;  // read by the checks until the result is written
  RunOutcome outcome;
  try {
    query.emplace(std::move(text));
    outcome = session.run(*query, catalog, inputBytes);
  } catch (const std::bad_alloc&) {
    outcome.outOfMemory = true;
  }
  if (outcome.outOfMemory) {
    report.error("out of memory while evaluating the query", kExitQueryError);
    return;
  }
  if (outcome.problem) {
    report.queryError(outcome.problem->message, query->text, outcome.problem->position);
    return;
  }
  const std::string& resultName = outcome.result;

  {
    // When both outputs show one table, the text made for standard output is written again
    // into the file if it is still whole in the buffer, instead of being made a second time
    // from rows all over memory. A result expected to be small beside the input gets a buffer
    // that holds it whole; a larger one the usual buffer, so that keeping it costs no memory.
    Table* shown = catalog.findLatestTable(resultName);
    bool oneTable = shown == catalog.findTable(resultName);
    std::size_t capacity = tuning().outputBufferBytes;
    std::size_t room = std::min(inputBytes / tuning().keptResultShare, tuning().largestKeptResult);
    if (oneTable && room > capacity) {
      orderForOutput(shown->rows);
      if (shown->rows.estimatedTextBytes() / 2 * 3 <= room) capacity = room;
    }
    std::optional<OutputBuffer> console(std::in_place, stdoutFd, capacity);
    printTable(catalog, resultName, *console);
    // Standard output is complete before the result goes into the file.
    std::optional<std::string_view> text = console->flushKeepingText();
    if (console->failed())
      report.error("cannot write standard output: " + systemReason(console->errorNumber()),
                   kExitFileError);
    if (oneTable && text) {
      outputFile.append(*text);
    } else {
      console.reset();  // its buffer is not needed while the file form is made
      printTableFileForm(catalog, resultName, outputFile);
    }
  }
  outputFile.flush();
  if (outputFile.failed()) report.outputError(outputFile.errorNumber());
}

}  // namespace

int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics) {
  return runRelalg(paths, stdoutFd, diagnostics, RunSettings{});
}

int runRelalg(const RunPaths& paths, int stdoutFd, std::ostream& diagnostics,
              const RunSettings& settings) {
  Reporter report(diagnostics, paths);
  Session session(settings, diagnostics);

  // The input is read whole before the output is opened: a run that cannot read its input
  // leaves every file as it was, the output neither created nor written over.
  FileHandle input;
  FileContent content;
  if (int inputError = readInputFile(paths.input, input, content); inputError != 0) {
    report.inputError(inputError);
    return report.status();
  }

  // Opening the output keeps its content, so it can be compared with the input before anything
  // in it is lost.
  FileHandle output;
  if (int outputError = openOutputKeepingContent(paths.output, output); outputError != 0) {
    report.outputError(outputError);
  } else if (sameFile(input, output)) {
    report.error("input file " + quoted(paths.input) + " and output file " + quoted(paths.output) +
                     " are the same file; nothing was written",
                 kExitFileError);
    return report.status();
  }

  TableCatalog catalog;
  echoAndEvaluate(input, std::move(content), output, stdoutFd, catalog, report, session);

  // The output was written over from its start: whatever the old file held past the new
  // content is cut off now, however the run ended.
  if (output.isOpen()) {
    if (int cutError = endOutputAtPosition(output); cutError != 0) report.outputError(cutError);
  }
  if (int closeError = output.close(); closeError != 0) report.outputError(closeError);
  catalog.deleteAllTables();
  session.finish();
  return report.status();
}

}  // namespace relalg
