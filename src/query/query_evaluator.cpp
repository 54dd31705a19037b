#include "query/query_evaluator.h"

#include <array>
#include <cstddef>
#include <vector>

#include "table/evaluation_error.h"

namespace {

const std::array<std::string_view, 6> kOperatorNames = {"union",   "minus",  "product",
                                                        "project", "rename", "select"};

// An open call. All the text of open calls lives in one buffer, already normalised: a call that
// is not an operator occupies "name(" followed by its completed arguments joined by ",", so
// closing it only appends ")". This keeps the pass linear however deep calls nest.
struct OpenCall {
  bool isOperator;
  std::string keyword;  // operator calls only
  std::size_t start;    // where the call's text begins in the buffer
  std::size_t argumentsStart;
  std::size_t keywordPosition;  // in the query text, for diagnostics
};

}  // namespace

bool isOperatorName(std::string_view token) {
  for (std::string_view name : kOperatorNames)
    if (token == name) return true;
  return false;
}

std::string evaluateQuery(std::string_view query, const OperatorRunner& runOperator,
                          const OperatorObserver& afterOperator) {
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
      if (isOperatorName(token)) {
        std::size_t keywordPosition = at >= token.size() ? at - token.size() : 0;
        calls.push_back({true, std::string(token), tokenStart, buffer.size(), keywordPosition});
      } else {
        buffer += '(';
        calls.push_back({false, std::string(), tokenStart, buffer.size(), at});
      }
      tokenStart = buffer.size();
    } else if (c == ',') {
      leftTrimToken();
      buffer += ',';
      tokenStart = buffer.size();
    } else if (c == ')') {
      leftTrimToken();
      if (calls.empty()) throw EvaluationError("\")\" closes no open call", at);
      OpenCall call = std::move(calls.back());
      calls.pop_back();
      if (!call.isOperator) {
        buffer += ')';
      } else {
        std::string arguments = buffer.substr(call.argumentsStart);
        std::string result;
        try {
          // Trailing spaces, or text before the call, would become part of the result's name.
          bool outermost = calls.empty() && call.start == 0 && at + 1 == query.size();
          result = runOperator(call.keyword, std::move(arguments), outermost);
        } catch (EvaluationError& error) {
          if (error.position == EvaluationError::kNoPosition) error.position = call.keywordPosition;
          throw;
        }
        buffer.resize(call.start);
        buffer += result;
        if (afterOperator) afterOperator(at, buffer);
      }
      tokenStart = call.start;
    } else {
      buffer += c;
    }
  }
  return buffer.substr(tokenStart);
}
