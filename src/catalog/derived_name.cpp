/*
 * Makes the names of derived tables and recognises them, both from one prefix constant, so the two
 * cannot drift apart.
 */
#include "catalog/derived_name.h"

#include <algorithm>

namespace relalg {

namespace {

constexpr std::string_view kPrefix = "tabl_";

}  // namespace

std::string derivedTableName(std::int64_t number) {
  return std::string(kPrefix) + std::to_string(number);
}

bool isDerivedTableName(std::string_view name) {
  // Rejects the bare prefix, because all_of over no characters is true.
  if (name.size() <= kPrefix.size() || !name.starts_with(kPrefix)) return false;
  return std::all_of(name.begin() + kPrefix.size(), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace relalg
