/*
 * Writes each distinct warning until the limit is reached, and counts the rest for a closing line.
 */
#include "diagnostics/warnings.h"

#include <cstring>

#include "base/quoted.h"
#include "diagnostics/messages.h"

namespace relalg {

void Warnings::add(const std::string& message, std::string_view query, std::size_t position) {
  if (!enabled_) return;
  // Stands before the count, so a repeated warning uses up none of the limit.
  if (!given_.emplace(message, position).second) return;
  ++count_;
  if (count_ > limit_) return;
  out_ << diagnosticLine(program_, "warning", message);
  if (position != kNoPosition) out_ << queryContext(query, position);
}

void Warnings::finish() {
  if (count_ <= limit_) return;
  // With a limit of 20 and 23 distinct warnings this is 3.
  std::size_t more = count_ - limit_;
  out_ << diagnosticLine(
      program_, "warning",
      std::to_string(more) + " more warning" + (more == 1 ? "" : "s") + " not shown");
}

bool warningsWanted(const char* value) {
  return value == nullptr || std::strcmp(value, "0") != 0;
}

}  // namespace relalg
