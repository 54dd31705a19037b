// The `product` operator: the Cartesian product of two tables, "A,B": every row of A, ",", every
// row of B, under the columns of A then those of B. Returns the new table's name.
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string product(CallContext& context, std::string arguments);

}  // namespace relalg
