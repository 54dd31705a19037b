// Random whole input files over the whole language, for comparing the engine with the plain
// model (model.h).
//
// An input holds a query and a few tables: tables named like derived tables and like each other,
// column names such as "true" or keywords, values with bytes below "," and from 0x80 up, empty
// values, values that are prefixes of others, short rows and rows with extra values. The query
// nests all eight operators (union, minus and intersect of tables of different widths, joins with
// shared, unshared and repeated column names, renames onto names that exist, a set operation's
// result onto the name of its first side among them, the new name now and then behind "(", "((" or
// "( ", project lists with repeated, unknown and empty entries, conditions with literals, every
// keyword, malformed conditions and other calls now and then, deep nesting); the file comes with LF
// or CR LF line ends, blank-line runs, queries and schema lines spread over several lines,
// sometimes no final line feed, sometimes a byte-order mark. Most queries are meant to run; some
// are meant to fail. Products and joins are kept to a few thousand rows.
//
// Deterministic: the same seed gives the same input everywhere (std::mt19937_64, reduced with
// integer arithmetic only). No state is shared between calls.
#pragma once

#include <cstdint>
#include <string>

namespace relalg {

struct GeneratedInput {
  std::string file;   // the bytes of the input file
  std::string query;  // the query as generated, before it is spread over lines
};

GeneratedInput generateInput(std::uint64_t seed);

}  // namespace relalg
