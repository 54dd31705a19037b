// The `union` operator: the rows of two tables, "A,B", as one set of row texts under the
// columns of A. Returns the new table's name. (`union` itself is a reserved word.)
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string union_(CallContext& context, std::string arguments);

}  // namespace relalg
