// The `intersect` operator: the rows of A that are also rows of B, "A,B", compared as whole row
// texts, under the columns of A. Returns the new table's name.
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string intersect(CallContext& context, std::string arguments);

}  // namespace relalg
