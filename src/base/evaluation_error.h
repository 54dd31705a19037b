// The error that stops the evaluation of a query, with what to tell the user.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace relalg {

struct EvaluationError : std::runtime_error {
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

  explicit EvaluationError(const std::string& message, std::size_t position = kNoPosition)
      : std::runtime_error(message), position(position) {}

  // Byte offset in the query text where the error sits, or kNoPosition.
  std::size_t position;
};

}  // namespace relalg
