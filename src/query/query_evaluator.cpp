#include "query/query_evaluator.h"

#include <cstddef>
#include <vector>

#include "base/evaluation_error.h"
#include "operators/operator_table.h"

namespace relalg {

namespace {

// An open call. All the text of open calls lives in one buffer, already normalised: a call that
// is not an operator occupies "name(" followed by its completed arguments joined by ",", so
// closing it only appends ")". This keeps the pass linear however deep calls nest.
struct OpenCall {
  bool isOperator;
  std::string keyword;  // operator calls only
  std::size_t start;    // where the call's text begins in the buffer
  std::size_t argumentsStart;
  std::size_t keywordPosition;          // in the query text, for diagnostics: where its name starts
  bool pastFirstComma = false;          // a "," has been read with this call innermost
  CallPlace place = CallPlace::kTable;  // calls that are no operator calls only
};

// The place of a call opened inside `enclosing` (null: outside every call). A call inside a call
// that is no operator call stands where that call stands.
CallPlace placeInside(const OpenCall* enclosing) {
  if (enclosing == nullptr) return CallPlace::kTable;
  if (!enclosing->isOperator) return enclosing->place;
  if (enclosing->pastFirstComma) {
    if (enclosing->keyword == "select") return CallPlace::kCondition;
    if (enclosing->keyword == "rename") return CallPlace::kRenameTarget;
  }
  return CallPlace::kTable;
}

}  // namespace

bool isOperatorName(std::string_view token) {
  return findOperator(token) != nullptr;
}

std::string evaluateQuery(std::string_view query, const OperatorRunner& runOperator,
                          const QueryWatch* watch) {
  std::string buffer;
  std::size_t tokenStart = 0;  // the current token is buffer[tokenStart, end)
  std::vector<OpenCall> calls;

  auto leftTrimToken = [&] {
    std::size_t first = buffer.find_first_not_of(' ', tokenStart);
    buffer.erase(tokenStart, (first == std::string::npos ? buffer.size() : first) - tokenStart);
  };

  for (std::size_t at = 0; at < query.size(); ++at) {
    char c = query[at];
    if (c == '(') {
      leftTrimToken();
      std::string_view token(buffer.data() + tokenStart, buffer.size() - tokenStart);
      std::size_t namePosition = at >= token.size() ? at - token.size() : 0;
      if (isOperatorName(token)) {
        calls.push_back({true, std::string(token), tokenStart, buffer.size(), namePosition});
      } else {
        CallPlace place = placeInside(calls.empty() ? nullptr : &calls.back());
        buffer += '(';
        calls.push_back(
            {false, std::string(), tokenStart, buffer.size(), namePosition, false, place});
      }
      tokenStart = buffer.size();
    } else if (c == ',') {
      leftTrimToken();
      if (!calls.empty()) calls.back().pastFirstComma = true;
      buffer += ',';
      tokenStart = buffer.size();
    } else if (c == ')') {
      leftTrimToken();
      if (calls.empty()) {
        EvaluationError error("\")\" closes no open call", at);
        if (watch && watch->explainError) watch->explainError(error);
        throw error;
      }
      OpenCall call = std::move(calls.back());
      calls.pop_back();
      if (!call.isOperator) {
        if (watch && watch->otherCall) {
          std::string_view name(buffer.data() + call.start, call.argumentsStart - 1 - call.start);
          watch->otherCall(name, call.keywordPosition, call.place);
        }
        buffer += ')';
      } else {
        std::string arguments = buffer.substr(call.argumentsStart);
        std::string result;
        OperatorCall seen{call.keyword, {}, call.keywordPosition, at};
        try {
          if (watch) {
            std::string argumentsSeen = arguments;
            seen.arguments = argumentsSeen;
            if (watch->beforeCall) watch->beforeCall(seen);
            result = runOperator(call.keyword, std::move(arguments));
            if (watch->afterCall) watch->afterCall(seen, result);
          } else {
            result = runOperator(call.keyword, std::move(arguments));
          }
        } catch (EvaluationError& error) {
          if (error.position == EvaluationError::kNoPosition) error.position = call.keywordPosition;
          if (watch && watch->explainError) watch->explainError(error);
          throw;
        }
        buffer.resize(call.start);
        buffer += result;
      }
      tokenStart = call.start;
    } else {
      buffer += c;
    }
  }
  if (watch && watch->unclosedCall) {
    for (const OpenCall& call : calls) {
      std::string_view name =
          call.isOperator
              ? std::string_view(call.keyword)
              : std::string_view(buffer).substr(call.start, call.argumentsStart - 1 - call.start);
      watch->unclosedCall(name, call.keywordPosition);
    }
  }
  return buffer.substr(tokenStart);
}

}  // namespace relalg
