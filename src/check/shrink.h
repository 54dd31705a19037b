// Making a database that separates two queries small: the rows the student reads.
//
// removeRows takes rows away, chunks first and then single rows (delta debugging), until no
// single row can be removed and the database still separates the queries: the result is
// 1-minimal and a sub-instance of what it was given. smallestPart then tries every part of a
// pool of rows of fewer rows than that, smallest first, as long as the number of parts stays
// within a budget; a part it finds has the fewest rows of any part of the pool.
#pragma once

#include <cstddef>
#include <optional>

#include "check/database.h"
#include "check/query_runner.h"

namespace relalg {

// `separating` must separate the queries.
Database removeRows(QueryRunner& runner, const ParsedQuery& first, const ParsedQuery& second,
                    const Schema& schema, const Database& separating);

// A part of `pool` of fewer than `below` rows that separates the queries, smallest first, trying
// sizes while each size has at most `budget` parts; none when none was found.
std::optional<Database> smallestPart(QueryRunner& runner, const ParsedQuery& first,
                                     const ParsedQuery& second, const Schema& schema,
                                     const Database& pool, std::size_t below, std::size_t budget);

}  // namespace relalg
