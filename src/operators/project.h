// The `project` operator: keeps some columns of a table, "T,c1,c2,...". The result has the
// matched columns in the source's column order, each once per list entry that names it.
// Returns the new table's name.
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string project(CallContext& context, std::string arguments);

}  // namespace relalg
