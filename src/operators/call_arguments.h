// An operator call's argument text, read once (argument_reading.h) and handed as it is to the
// operator, the checks, the trace and relalg-sql's step, so that none of them reads it again.
// A condition is read into its tree (condition/condition_syntax.h) the first time it is asked
// for, and that tree serves the compiled program, the checks and the SQL translation alike.
//
// Holds its own copy of the text, which the reading and the tree view: it can be neither copied
// nor moved. Not for use from two threads at once (the tree is made on first use).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "condition/condition_syntax.h"
#include "operators/argument_reading.h"

namespace relalg {

class CallArguments {
 public:
  CallArguments(ArgumentForm form, std::string text);
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  std::string_view text() const { return text_; }
  const ArgumentReading& reading() const { return reading_; }

  // The text of a part of the reading.
  std::string_view in(TextRange range) const { return range.in(text_); }
  // The name of source `index`; the reading must hold that many.
  std::string_view source(std::size_t index) const { return in(reading_.sources[index]); }

  // The reading's condition as a tree; null when the reading has no condition.
  const ConditionSyntax* condition() const;

 private:
  std::string text_;
  ArgumentReading reading_;
  mutable std::optional<ConditionSyntax> condition_;
};

}  // namespace relalg
