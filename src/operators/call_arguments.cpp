/*
 * Keeps one reading per call and builds its condition tree on demand.
 */
#include "operators/call_arguments.h"

#include <utility>

namespace relalg {

// text_ is declared before reading_, so the reading is made from the stored text.
CallArguments::CallArguments(ArgumentForm form, std::string text)
    : text_(std::move(text)), reading_(readArguments(form, text_)) {}

const ConditionSyntax* CallArguments::condition() const {
  if (!reading_.condition) return nullptr;
  if (!condition_) condition_.emplace(in(*reading_.condition));
  return &*condition_;
}

}  // namespace relalg
