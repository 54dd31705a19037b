// The names of the tables operator calls make: "tabl_" and the call's number, 1 for the first.
// Made and recognised here only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace relalg {

// "tabl_" and `number`.
std::string derivedTableName(std::int64_t number);

// Whether `name` is "tabl_" and one or more digits: a name a derived table gets.
bool isDerivedTableName(std::string_view name);

}  // namespace relalg
