// The `rename` operator: gives an existing table a new name and new column names in place,
// "T,N(c1,c2,...)"; a shorter list renames only the first columns. Makes no new table and
// returns the new name.
#pragma once

#include <string>

#include "operators/call_context.h"

namespace relalg {

std::string rename(CallContext& context, std::string arguments);

}  // namespace relalg
