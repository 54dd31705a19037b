// Deciding equivalence for the queries that are unions of conjunctive queries: those built from
// select with EQ, AND, OR and the truth words, project, rename, product, join, union and
// intersect over the answer file's tables.
//
// A query is read from its parsed tree, its conditions' syntax trees and the column lists its
// calls make (taken from one run over tables without rows), into a union of conjunctive
// queries: each a list of atoms (a table and a term per column) and a head (a term per result
// column), a term being a variable or a constant text. Two such unions give the same rows on
// every database (of rows with one value per column, as input files hold) exactly when each
// conjunctive query of either has a containment mapping from one of the other: a map of
// variables to terms that keeps constants, sends every atom to an atom and the head to the head.
//
// Any other query (minus, NOT, NEQ, LT, ..., a condition or call read in an odd way, a column
// named twice) is not read: readUnion gives nothing, and the caller searches instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/database.h"
#include "session/session.h"

namespace relalg {

struct Term {
  int variable = -1;  // >= 0 for a variable, else the constant
  std::string constant;
  bool operator==(const Term&) const = default;
};

struct Atom {
  std::size_t table;
  std::vector<Term> terms;
};

struct ConjunctiveQuery {
  std::vector<Atom> atoms;
  std::vector<Term> head;
  int variables = 0;
};

using UnionQuery = std::vector<ConjunctiveQuery>;

// The query as a union of conjunctive queries over the schema's tables, or nothing when it is
// not one (or not read as one).
std::optional<UnionQuery> readUnion(const Schema& schema, const ParsedQuery& query);

// True when the two give the same rows on every database.
bool equivalentUnions(const UnionQuery& first, const UnionQuery& second);

// The databases on which a conjunctive query of one union gives a row the other lacks: its atoms
// with each variable made a value of its own, one database for each such query. Empty when the
// unions are equivalent.
std::vector<Database> canonicalDifferences(const Schema& schema, const UnionQuery& first,
                                           const UnionQuery& second);

}  // namespace relalg
