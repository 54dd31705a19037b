#include "diagnostics/messages.h"

#include <algorithm>

#include "base/evaluation_error.h"
#include "base/quoted.h"

namespace relalg {

namespace {

constexpr std::size_t kContextWidth = 60;

}  // namespace

std::string diagnosticLine(std::string_view program, std::string_view kind,
                           std::string_view message) {
  std::string line(program);
  line += ": ";
  line += kind;
  line += ": ";
  appendShown(line, message);  // whatever input text a message holds reaches no terminal raw
  return line + '\n';
}

std::string queryErrorText(std::string_view program, std::string_view message,
                           std::string_view query, std::size_t position) {
  std::string text = diagnosticLine(program, "error", message);
  if (position != EvaluationError::kNoPosition) text += queryContext(query, position);
  return text;
}

std::string queryContext(std::string_view query, std::size_t position) {
  if (position > query.size()) position = query.size();
  // The window's ends cut no multi-byte character in two.
  std::size_t from = position > kContextWidth ? characterStart(query, position - kContextWidth) : 0;
  std::size_t to = characterStart(query, std::min(query.size(), position + kContextWidth));
  std::string shown = "  ";
  std::size_t caret = 0;
  if (from > 0) {
    shown += "...";
    caret += 3;
  }
  // The caret's column counts what the terminal shows before the byte, escapes included.
  caret += appendShown(shown, query.substr(from, position - from));
  appendShown(shown, query.substr(position, to - position));
  if (to < query.size()) shown += "...";
  return shown + "\n  " + std::string(caret, ' ') + "^\n";
}

}  // namespace relalg
