// The `select` operator: the rows of a table that satisfy a condition, "T,condition". The text
// is cut at its first ","; without one, the whole text is both the name and the condition.
// Returns the new table's name.
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string select(CallContext& context, std::string arguments);

}  // namespace relalg
