/*
 * Walks the parsed query's operator calls in index order, building each call's argument text from
 * query text and the names that earlier calls returned. Results are stored by call index and read
 * back through one look-up function, so a call can use only results of calls before it. Text calls
 * are reported or refused between the operator calls, at the point where they closed.
 */
#include "query/query_evaluator.h"

#include <cstddef>
#include <vector>

#include "base/evaluation_error.h"
#include "base/quoted.h"
#include "operators/operator_table.h"

namespace relalg {

namespace {

class Evaluation {
 public:
  Evaluation(const QueryTree& tree, const OperatorRunner& run, const QueryWatch* watch)
      : tree_(tree), run_(run), watch_(watch) {
    // Each call adds one result, so the vector never reallocates and views of earlier results stay
    // valid.
    results_.reserve(tree.calls.size());
  }

  std::string evaluate() {
    for (std::size_t i = 0; i < tree_.calls.size(); ++i) {
      textCallsBefore(i);
      runCall(i);
    }
    textCallsBefore(tree_.calls.size());
    if (tree_.strayClose) fail(EvaluationError("\")\" closes no open call", *tree_.strayClose));
    if (watch_ && watch_->unclosedCall)
      for (const UnclosedCall& call : tree_.unclosed)
        watch_->unclosedCall(call, textOf(call.name, resultOf_));
    return textOf(tree_.result, resultOf_);
  }

 private:
  [[noreturn]] void fail(EvaluationError error) {
    if (watch_ && watch_->explainError) watch_->explainError(error);
    throw error;
  }

  // The calls that are no operator calls and closed before operator call `index`.
  void textCallsBefore(std::size_t index) {
    bool heard = watch_ && watch_->otherCall;
    // nextText_ only moves forward, so each text call is handled once; this needs textCalls
    // ordered by callsBefore. One with callsBefore 2 is handled at index 2: calls 0 and 1 have
    // returned, call 2 has not run.
    for (; nextText_ < tree_.textCalls.size() && tree_.textCalls[nextText_].callsBefore <= index;
         ++nextText_) {
      const TextCall& call = tree_.textCalls[nextText_];
      if (!heard && !call.nameHasResult) continue;
      std::string name = textOf(call.name, resultOf_);
      if (call.nameHasResult && isOperatorName(name))
        fail(EvaluationError("the call " + quoted(name + "(") +
                                 " is named with what an inner call returned; write the " +
                                 "operator's name in the query itself",
                             call.position));
      if (heard) watch_->otherCall(call, name);
    }
  }

  void runCall(std::size_t index) {
    const QueryCall& call = tree_.calls[index];
    CallArguments arguments(call.info->form, textOf(call.arguments, resultOf_));
    OperatorCall seen{index,
                      *call.info,
                      arguments,
                      arguments.text(),
                      arguments.reading(),
                      call.keywordPosition,
                      call.closePosition,
                      [this, &call](std::size_t offset) {
                        return queryPosition(tree_, call.arguments, resultOf_, offset);
                      }};
    try {
      if (watch_ && watch_->beforeCall) watch_->beforeCall(seen);
      results_.push_back(run_(seen));
      if (watch_ && watch_->afterCall) watch_->afterCall(seen, results_.back());
    } catch (EvaluationError& error) {
      // An error that already carries a position keeps it. The bare throw below passes on this
      // same object, with the position set here.
      if (error.position == EvaluationError::kNoPosition) error.position = call.keywordPosition;
      if (watch_ && watch_->explainError) watch_->explainError(error);
      throw;
    }
  }

  const QueryTree& tree_;
  const OperatorRunner& run_;
  const QueryWatch* watch_;
  std::vector<std::string> results_;
  // Captures this, so an Evaluation must not be copied or moved: the copy would read the first
  // object's results.
  ResultNames resultOf_ = [this](std::size_t call) -> std::string_view { return results_[call]; };
  std::size_t nextText_ = 0;
};

}  // namespace

bool isOperatorName(std::string_view token) {
  return findOperator(token) != nullptr;
}

std::string evaluateQuery(const QueryTree& tree, const OperatorRunner& runOperator,
                          const QueryWatch* watch) {
  return Evaluation(tree, runOperator, watch).evaluate();
}

std::string evaluateQuery(std::string_view query, const OperatorRunner& runOperator,
                          const QueryWatch* watch) {
  // The parsed tree is a temporary that lives until the call returns, long enough for the
  // references Evaluation holds.
  return evaluateQuery(parseQuery(query), runOperator, watch);
}

}  // namespace relalg
