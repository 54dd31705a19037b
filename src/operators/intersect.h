// The `intersect` operator: the rows of A that are also rows of B, "A,B", compared as whole row
// texts, under the columns of A. Returns the new table's name.
//
// The result lists A's own row texts, in row order; it copies none of them (tables and their
// texts live until the end of the run).
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string intersect(CallContext& context, std::string arguments);

}  // namespace relalg
