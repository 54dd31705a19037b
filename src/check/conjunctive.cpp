/*
 * Turns a parsed query into a union of conjunctive queries and compares two such unions by
 * searching for containment mappings. readUnion first runs the query over tables without rows to
 * learn the columns of its calls, then builds one relation per call in the tree's order, so a call
 * finds the results it uses already made. Selects, joins and intersections come down to term pairs
 * that withEqualities merges, dropping a query whose constants clash. What the reader cannot take
 * becomes an empty optional passed up to readUnion's caller. The comparing functions need both
 * unions read against one schema, since atoms name tables by position.
 */
#include "check/conjunctive.h"

#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "catalog/table.h"
#include "condition/condition_keywords.h"
#include "condition/condition_primitives.h"
#include "condition/condition_syntax.h"
#include "operators/argument_reading.h"
#include "query/call_observer.h"

namespace relalg {

namespace {

// The most conjunctive queries a union may hold before it is not read: a condition in
// disjunctive form, or a product of unions, can grow exponentially.
constexpr std::size_t kMaxQueries = 512;

// A relation as the query builds it: its union and its column names.
struct Relation {
  UnionQuery queries;
  // Parallel to the head of each query in the union, so a column position found here indexes a
  // head directly.
  std::vector<std::string> columns;
};

// The column lists of a query's calls, from one run over tables without rows.
class ColumnRecorder : public CallObserver {
 public:
  void callReturned(const ReturnedCall& call) override {
    // Keyed by the call's index in the tree, which is how UnionReader looks it up; a call that
    // made no table leaves no entry and is refused there.
    if (call.made != nullptr) columns[call.call.index] = call.made->columns;
  }
  std::map<std::size_t, std::vector<std::string>> columns;
};

// The position of the one column named `name`; -1 when none or several are.
int onlyColumn(const std::vector<std::string>& columns, std::string_view name) {
  int found = -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] != name) continue;
    // A second match makes the name ambiguous, and picking either column could change what the
    // query means.
    if (found >= 0) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

// Makes the terms of `equal` pairs equal in `query`; nothing when two constants would have to
// be equal and are not.
using Equalities = std::vector<std::pair<Term, Term>>;
std::optional<ConjunctiveQuery> withEqualities(ConjunctiveQuery query, const Equalities& equal) {
  // A union-find without path shortening: parent leads to the root that stands for a group of
  // equal variables, and bound holds the group's constant, if any, at that root. For the pairs
  // (x0, x1) and (x1, "a"), x0 gets x1 as parent, x1 is bound to "a", and both are later rewritten
  // to that constant.
  std::vector<int> parent(static_cast<std::size_t>(query.variables));
  for (int i = 0; i < query.variables; ++i) parent[static_cast<std::size_t>(i)] = i;
  std::vector<std::optional<std::string>> bound(parent.size());
  auto root = [&](int v) {
    while (parent[static_cast<std::size_t>(v)] != v) v = parent[static_cast<std::size_t>(v)];
    return v;
  };
  for (const auto& [a, b] : equal) {
    // Two constants meet here when an earlier select has already fixed a column: after EQ(a,1), an
    // outer EQ(a,2) compares "1" with "2" as texts, and the query can give no row.
    if (a.variable < 0 && b.variable < 0) {
      if (a.constant != b.constant) return std::nullopt;
      continue;
    }
    if (a.variable < 0 || b.variable < 0) {
      const Term& variable = a.variable < 0 ? b : a;
      const Term& constant = a.variable < 0 ? a : b;
      auto& binding = bound[static_cast<std::size_t>(root(variable.variable))];
      if (binding && *binding != constant.constant) return std::nullopt;
      binding = constant.constant;
      continue;
    }
    int ra = root(a.variable), rb = root(b.variable);
    if (ra == rb) continue;
    auto& ba = bound[static_cast<std::size_t>(ra)];
    auto& bb = bound[static_cast<std::size_t>(rb)];
    if (ba && bb && *ba != *bb) return std::nullopt;
    // The constant moves to the surviving root before ra stops being one; lookups read bound at
    // the root, so it would otherwise be lost.
    if (!bb) bb = ba;
    parent[static_cast<std::size_t>(ra)] = rb;
  }
  // Rewriting waits until all pairs are merged, since a later pair can still bind or join a group.
  // The variable count is left as it was: numbers merged away go unused, and vectors sized by the
  // count still fit.
  auto rewrite = [&](Term& term) {
    if (term.variable < 0) return;
    int r = root(term.variable);
    if (const auto& binding = bound[static_cast<std::size_t>(r)]) {
      term = Term{-1, *binding};
    } else {
      term.variable = r;
    }
  };
  for (Atom& atom : query.atoms)
    for (Term& term : atom.terms) rewrite(term);
  for (Term& term : query.head) rewrite(term);
  return query;
}

// `second` with its variables numbered after `first`'s, its atoms after `first`'s; the head is
// left to the caller.
ConjunctiveQuery joined(const ConjunctiveQuery& first, const ConjunctiveQuery& second,
                        std::vector<Term>& secondHead) {
  // The copy keeps first's numbering and head, so terms of first stay valid in the result. If
  // first has 2 variables, second's variable 0 becomes 2; without the shift the two sides would
  // share variables and be joined by accident.
  ConjunctiveQuery both = first;
  auto moved = [&](Term term) {
    if (term.variable >= 0) term.variable += first.variables;
    return term;
  };
  for (const Atom& atom : second.atoms) {
    Atom copy{atom.table, {}};
    for (const Term& term : atom.terms) copy.terms.push_back(moved(term));
    both.atoms.push_back(std::move(copy));
  }
  secondHead.clear();
  for (const Term& term : second.head) secondHead.push_back(moved(term));
  both.variables = first.variables + second.variables;
  return both;
}

// A select condition in disjunctive form: each disjunct a list of equalities of two operands,
// an operand being a column position (>= 0) or a literal.
struct Operand {
  // Left at -1 for a literal, which is how select tells the two kinds apart.
  int column = -1;
  std::string literal;
};
using Disjuncts = std::vector<std::vector<std::pair<Operand, Operand>>>;

// Walks the condition from the top: stretch takes the text of one argument, keywordCall the call
// in it, and they call each other down to the comparisons. An empty list of disjuncts is a
// condition that is false, whereas nullopt is one that was not read, so callers must keep the two
// apart. Syntax and columns are held by reference and must outlive the reader.
class ConditionReader {
 public:
  ConditionReader(const ConditionSyntax& syntax, const std::vector<std::string>& columns)
      : syntax_(syntax), columns_(columns) {}

  // The condition's one part in disjunctive form, or nothing outside the fragment.
  std::optional<Disjuncts> read() {
    if (syntax_.strayClose() != std::string_view::npos || syntax_.hasUnclosedCall())
      return std::nullopt;
    std::vector<std::size_t> parts;
    // Jumping to subtreeEnd passes over what lies inside a part, so the loop counts the parts at
    // the top alone.
    for (std::size_t i = 1; i < syntax_.nodes().size(); i = syntax_.node(i).subtreeEnd)
      if (syntax_.node(i).parent == 0) parts.push_back(i);
    if (parts.size() != 1) return std::nullopt;
    return stretch(syntax_.stretch(syntax_.node(parts[0])));
  }

 private:
  std::optional<Disjuncts> stretch(SyntaxStretch text) {
    std::optional<std::size_t> call;
    bool bytes = false;
    // Text beside a call makes the stretch unreadable, just as a second call does; a stretch
    // without a call must be a truth word.
    syntax_.forEachPart(
        text, [&](std::size_t, std::size_t) { bytes = true; },
        [&](std::size_t index) {
          if (call) bytes = true;  // two calls glued together
          call = index;
        });
    if (!call) {
      std::string_view word = syntax_.bytes(text);
      // True is one disjunct without equalities, which keeps a query as it is; false is no
      // disjunct at all, which leaves select with an empty union.
      if (word == kTrue) return Disjuncts{{}};
      if (word == kFalse) return Disjuncts{};
      return std::nullopt;
    }
    if (bytes) return std::nullopt;
    return keywordCall(*call);
  }

  std::optional<Disjuncts> keywordCall(std::size_t index) {
    const SyntaxNode& node = syntax_.node(index);
    if (!node.closed) return std::nullopt;
    std::vector<SyntaxStretch> pieces = syntax_.pieces(index);
    if (pieces.size() != 2) return std::nullopt;
    switch (node.keyword) {
      case ConditionKeyword::kEQ: {
        // The sides of a comparison are taken as plain text, so a keyword call inside one would be
        // misread as a literal.
        if (syntax_.holdsKeywordCall(pieces[0]) || syntax_.holdsKeywordCall(pieces[1]))
          return std::nullopt;
        std::optional<Operand> left = operand(syntax_.bytes(pieces[0]));
        std::optional<Operand> right = operand(syntax_.bytes(pieces[1]));
        if (!left || !right) return std::nullopt;
        return Disjuncts{{{*left, *right}}};
      }
      case ConditionKeyword::kAND:
      case ConditionKeyword::kOR: {
        std::optional<Disjuncts> left = stretch(pieces[0]);
        std::optional<Disjuncts> right = stretch(pieces[1]);
        if (!left || !right) return std::nullopt;
        Disjuncts result;
        if (node.keyword == ConditionKeyword::kOR) {
          result = std::move(*left);
          result.insert(result.end(), right->begin(), right->end());
        } else {
          // AND distributes over OR by joining each disjunct of the left with each of the right:
          // AND(OR(p,q),OR(r,s)) gives p r, p s, q r and q s, 2 * 2 = 4 lists.
          for (const auto& a : *left)
            for (const auto& b : *right) {
              result.push_back(a);
              result.back().insert(result.back().end(), b.begin(), b.end());
            }
        }
        // Each side has passed this check itself, so the list built before it is refused holds at
        // most 512 * 512 disjuncts.
        if (result.size() > kMaxQueries) return std::nullopt;
        return result;
      }
      default:
        return std::nullopt;
    }
  }

  // A column of the select's table, or a literal; nothing for a column named twice.
  std::optional<Operand> operand(std::string_view text) const {
    // A text that matches no column is a literal; one that matches several is neither and stops
    // the reading below.
    if (columnPosition(columns_, text) < 0) return Operand{-1, std::string(text)};
    int column = onlyColumn(columns_, text);
    if (column < 0) return std::nullopt;
    return Operand{column, {}};
  }

  const ConditionSyntax& syntax_;
  const std::vector<std::string>& columns_;
};

// Builds the relations of the calls one after another, using the recorded columns for their names.
// It is meant for one read(), which fills made_ as it goes; schema and query are held by
// reference.
class UnionReader {
 public:
  UnionReader(const Schema& schema, const ParsedQuery& query,
              std::map<std::size_t, std::vector<std::string>> columns)
      : schema_(schema), query_(query), columns_(std::move(columns)) {}

  std::optional<UnionQuery> read() {
    const QueryTree& tree = query_.tree;
    if (!tree.unclosed.empty() || tree.strayClose) return std::nullopt;
    // A call that is no operator call, where a table belongs (conditions and rename targets are
    // read by their own calls).
    for (const TextCall& call : tree.textCalls)
      if (call.place == CallPlace::kTable) return std::nullopt;
    for (std::size_t i = 0; i < tree.calls.size(); ++i) {
      std::optional<Relation> relation = call(i);
      if (!relation) return std::nullopt;
      made_.push_back(std::move(*relation));
    }
    if (tree.result.size() != 1) return std::nullopt;
    std::optional<Relation> result = source(piecesText(tree.result));
    if (!result) return std::nullopt;
    return result->queries;
  }

 private:
  // Call 12 becomes the byte 1 followed by "12". With results written as text, readArguments can
  // cut the arguments as usual, and source turns the number back into an index of made_.
  static std::string standIn(std::size_t call) {
    std::string name = std::to_string(call);
    name.insert(name.begin(), '\x01');
    return name;
  }

  std::string piecesText(const PieceList& pieces) {
    std::vector<std::string> names;
    return textOf(pieces, [&names](std::size_t call) -> std::string_view {
      names.push_back(standIn(call));
      return names.back();
    });
  }

  // A table an argument names: an earlier call's result, or a table of the answer file that no
  // call renames in place.
  std::optional<Relation> source(const std::string& name) {
    if (!name.empty() && name[0] == '\x01') {
      std::size_t call = std::stoul(name.substr(1));
      if (call >= made_.size()) return std::nullopt;
      return made_[call];
    }
    std::optional<std::size_t> found;
    for (std::size_t t = 0; t < schema_.size(); ++t) {
      if (schema_[t].name != name) continue;
      if (found) return std::nullopt;  // two tables of one name
      found = t;
    }
    if (!found) return std::nullopt;
    Relation relation;
    ConjunctiveQuery query;
    Atom atom{*found, {}};
    for (const auto& column : schema_[*found].columns) {
      // A table starts as one atom with a variable of its own per column: a table with columns a
      // and b gives the atom (x0, x1), the head (x0, x1) and 2 variables.
      atom.terms.push_back(Term{query.variables++, {}});
      relation.columns.push_back(column.name);
    }
    // The head is copied before the atom is moved away on the next step; the other order would
    // leave it empty.
    query.head = atom.terms;
    query.atoms.push_back(std::move(atom));
    relation.queries.push_back(std::move(query));
    return relation;
  }

  std::optional<Relation> call(std::size_t index) {
    const QueryCall& call = query_.tree.calls[index];
    // Without recorded columns the names of the result are unknown, so the call is not read.
    auto columns = columns_.find(index);
    if (columns == columns_.end()) return std::nullopt;
    const std::string text = piecesText(call.arguments);
    const ArgumentReading reading = readArguments(call.info->form, text);
    // Ignored text or an unexpected number of tables means that the call is not in its plain form,
    // and its meaning is not guessed.
    if (!reading.ignored.empty() || reading.sources.size() != call.info->tables)
      return std::nullopt;
    std::vector<Relation> sources;
    for (const TextRange& range : reading.sources) {
      std::optional<Relation> relation = source(std::string(range.in(text)));
      if (!relation) return std::nullopt;
      sources.push_back(std::move(*relation));
    }
    Relation result;
    result.columns = columns->second;
    std::string_view keyword = call.info->keyword;
    // Stays unset for a keyword with no branch below, such as minus, so the whole query is then
    // not read.
    std::optional<UnionQuery> queries;
    if (keyword == "select") {
      queries = select(sources[0], text, reading);
    } else if (keyword == "project") {
      queries = project(sources[0], result.columns);
    } else if (keyword == "rename") {
      // The table keeps its rows under new names; reading its old name again later fails,
      // and the run over tables without rows would have told.
      if (result.columns.size() == sources[0].columns.size()) queries = sources[0].queries;
    } else if (keyword == "product" || keyword == "join" || keyword == "intersect") {
      queries = pairs(keyword, sources[0], sources[1], result.columns);
    } else if (keyword == "union") {
      // The two sides are matched by position, not by name; the names come from the recorded
      // columns.
      if (sources[0].columns.size() != sources[1].columns.size()) return std::nullopt;
      queries = sources[0].queries;
      queries->insert(queries->end(), sources[1].queries.begin(), sources[1].queries.end());
    }
    // Checked after each call, so the inputs of the next one are within the limit too.
    if (!queries || queries->size() > kMaxQueries) return std::nullopt;
    result.queries = std::move(*queries);
    return result;
  }

  // Applies each disjunct to each query of the source, so 2 queries and 3 disjuncts give at most
  // 6. The size is checked by the caller, after the list is built.
  std::optional<UnionQuery> select(const Relation& source, const std::string& text,
                                   const ArgumentReading& reading) {
    if (!reading.condition) return std::nullopt;
    const std::string condition(reading.condition->in(text));
    const ConditionSyntax syntax(condition);
    std::optional<Disjuncts> disjuncts = ConditionReader(syntax, source.columns).read();
    if (!disjuncts) return std::nullopt;
    UnionQuery queries;
    for (const ConjunctiveQuery& query : source.queries)
      for (const auto& conjunct : *disjuncts) {
        Equalities equal;
        auto term = [&](const Operand& operand) {
          // A column stands for whatever the query's head holds there, which may already be a
          // constant or a variable shared with another column.
          return operand.column >= 0 ? query.head[static_cast<std::size_t>(operand.column)]
                                     : Term{-1, operand.literal};
        };
        for (const auto& [left, right] : conjunct) equal.push_back({term(left), term(right)});
        // Clashing constants drop this one combination, as it gives no rows; the rest of the union
        // stands.
        if (std::optional<ConjunctiveQuery> kept = withEqualities(query, equal))
          queries.push_back(std::move(*kept));
      }
    return queries;
  }

  // Takes the columns from the recorded result rather than from the argument text. The atoms stay
  // untouched: a variable that leaves the head still demands a matching row, so the projected
  // query keeps its conditions.
  std::optional<UnionQuery> project(const Relation& source,
                                    const std::vector<std::string>& columns) {
    std::vector<std::size_t> positions;
    for (const std::string& column : columns) {
      int position = onlyColumn(source.columns, column);
      if (position < 0) return std::nullopt;
      positions.push_back(static_cast<std::size_t>(position));
    }
    UnionQuery queries = source.queries;
    for (ConjunctiveQuery& query : queries) {
      std::vector<Term> head;
      for (std::size_t position : positions) head.push_back(query.head[position]);
      query.head = std::move(head);
    }
    return queries;
  }

  // Pairs each query of the first side with each of the second and differs by keyword just in what
  // is equated and what becomes the head. Any keyword other than join and intersect is handled as
  // product.
  std::optional<UnionQuery> pairs(std::string_view keyword, const Relation& first,
                                  const Relation& second, const std::vector<std::string>& columns) {
    const bool join = keyword == "join";
    const bool intersect = keyword == "intersect";
    if (intersect && first.columns.size() != second.columns.size()) return std::nullopt;
    if (!join && !intersect && columns.size() != first.columns.size() + second.columns.size())
      return std::nullopt;
    // join: the columns both have, by position in each, and where each result column comes from.
    std::vector<std::pair<std::size_t, std::size_t>> shared;
    std::vector<std::pair<bool, std::size_t>> from;  // (from the second, position)
    if (join) {
      for (std::size_t i = 0; i < first.columns.size(); ++i) {
        // A column that the second side lacks is not shared; with none shared, nothing is equated
        // and each row pairs with each.
        if (columnPosition(second.columns, first.columns[i]) < 0) continue;
        int a = onlyColumn(first.columns, first.columns[i]);
        int b = onlyColumn(second.columns, first.columns[i]);
        if (a < 0 || b < 0) return std::nullopt;
        shared.push_back({static_cast<std::size_t>(a), static_cast<std::size_t>(b)});
      }
      for (const std::string& column : columns) {
        // The first side is asked first; for a shared column it does not matter, since both copies
        // are made equal below.
        if (int a = onlyColumn(first.columns, column); a >= 0) {
          from.push_back({false, static_cast<std::size_t>(a)});
        } else if (int b = onlyColumn(second.columns, column); b >= 0) {
          from.push_back({true, static_cast<std::size_t>(b)});
        } else {
          return std::nullopt;
        }
      }
    }
    UnionQuery queries;
    // Checked before the loops, so no oversized product is built.
    if (first.queries.size() * second.queries.size() > kMaxQueries) return std::nullopt;
    for (const ConjunctiveQuery& a : first.queries)
      for (const ConjunctiveQuery& b : second.queries) {
        std::vector<Term> secondHead;
        ConjunctiveQuery both = joined(a, b, secondHead);
        Equalities equal;
        // For columns (a, b) joined with (b, c), the heads are (x0, x1) and (x2, x3), and x1 is
        // made equal to x2. With result columns a, b, c the head grows to (x0, x1, x0, x1, x3),
        // and dropping the first 2 terms leaves (x0, x1, x3), which withEqualities rewrites to
        // (x0, x2, x3).
        if (join) {
          for (auto [i, j] : shared) equal.push_back({a.head[i], secondHead[j]});
          for (auto [second, position] : from)
            both.head.push_back(second ? secondHead[position] : a.head[position]);
          both.head.erase(both.head.begin(),
                          both.head.begin() + static_cast<std::ptrdiff_t>(a.head.size()));
        } else if (intersect) {
          // The head stays the first side's, as joined left it; making the second's terms equal to
          // it position by position does the rest.
          for (std::size_t i = 0; i < a.head.size(); ++i)
            equal.push_back({a.head[i], secondHead[i]});
        } else {
          both.head.insert(both.head.end(), secondHead.begin(), secondHead.end());
        }
        if (std::optional<ConjunctiveQuery> kept = withEqualities(std::move(both), equal))
          queries.push_back(std::move(*kept));
      }
    return queries;
  }

  const Schema& schema_;
  const ParsedQuery& query_;
  std::map<std::size_t, std::vector<std::string>> columns_;
  std::vector<Relation> made_;
};

// A containment mapping from `from` into `to`, extending `map`, for atoms from `atom` on.
bool mapsAtoms(const ConjunctiveQuery& from, const ConjunctiveQuery& to, std::size_t atom,
               std::vector<std::optional<Term>>& map) {
  // Every atom has found its image, so the mapping is complete.
  if (atom == from.atoms.size()) return true;
  const Atom& source = from.atoms[atom];
  for (const Atom& target : to.atoms) {
    if (target.table != source.table || target.terms.size() != source.terms.size()) continue;
    // Each try works on its own copy, so a target that fits halfway and then fails leaves no
    // bindings behind for the next one.
    std::vector<std::optional<Term>> extended = map;
    bool fits = true;
    for (std::size_t i = 0; i < source.terms.size() && fits; ++i) {
      const Term& term = source.terms[i];
      if (term.variable < 0) {
        // A constant maps to the same constant alone: a variable in the target may take other
        // values, so it cannot stand in for it.
        fits = target.terms[i] == term;
      } else if (auto& image = extended[static_cast<std::size_t>(term.variable)]) {
        fits = *image == target.terms[i];
      } else {
        image = target.terms[i];
      }
    }
    if (fits && mapsAtoms(from, to, atom + 1, extended)) return true;
  }
  return false;
}

// True when every row `to` gives, `from` gives too: a containment mapping from `from` to `to`.
bool mapsInto(const ConjunctiveQuery& from, const ConjunctiveQuery& to) {
  if (from.head.size() != to.head.size()) return false;
  // The head is mapped first, which fixes those variables before the search over atoms starts.
  // From the atom (x0, x1) with head x0 into (y0, "a") with head y0, x0 goes to y0 and x1 to "a";
  // the other way fails, as "a" has no constant to meet.
  std::vector<std::optional<Term>> map(static_cast<std::size_t>(from.variables));
  for (std::size_t i = 0; i < from.head.size(); ++i) {
    const Term& term = from.head[i];
    if (term.variable < 0) {
      if (!(to.head[i] == term)) return false;
    } else if (auto& image = map[static_cast<std::size_t>(term.variable)]) {
      if (!(*image == to.head[i])) return false;
    } else {
      image = to.head[i];
    }
  }
  return mapsAtoms(from, to, 0, map);
}

// The mapping runs from the containing query into the contained one, so swapping the arguments of
// mapsInto would answer the opposite question. An empty union contains no query.
bool containedIn(const ConjunctiveQuery& query, const UnionQuery& in) {
  for (const ConjunctiveQuery& other : in)
    if (mapsInto(other, query)) return true;
  return false;
}

// The query's atoms as rows, each variable a value no constant of either union holds.
std::optional<Database> canonical(const Schema& schema, const ConjunctiveQuery& query,
                                  const std::set<std::string>& constants) {
  Database database = Database::empty(schema);
  std::vector<std::string> values(static_cast<std::size_t>(query.variables));
  int next = 1;
  // The counter runs on across variables, so no two get the same value. If "v1" is a constant of
  // either union, the first variable becomes "v2"; sharing a constant's text could make an
  // equality hold by chance.
  for (std::string& value : values) {
    do {
      value = std::to_string(next++);
      value.insert(value.begin(), 'v');
    } while (constants.count(value) > 0);
  }
  for (const Atom& atom : query.atoms) {
    std::vector<std::string> cells;
    for (const Term& term : atom.terms) {
      const std::string& value =
          term.variable >= 0 ? values[static_cast<std::size_t>(term.variable)] : term.constant;
      // A constant with a comma, for instance, cannot be written as a cell, so the whole database
      // is given up rather than built with a different row.
      if (!valueSurvivesInput(value, atom.terms.size())) return std::nullopt;
      cells.push_back(value);
    }
    database.tables[atom.table].push_back(joinValues(cells));
  }
  // Two atoms can turn into the same row, and the rows arrive in the order of the atoms, so they
  // must be sorted and made unique here.
  database.normalize();
  return database;
}

void addConstants(const UnionQuery& queries, std::set<std::string>& constants) {
  for (const ConjunctiveQuery& query : queries) {
    for (const Atom& atom : query.atoms)
      for (const Term& term : atom.terms)
        if (term.variable < 0) constants.insert(term.constant);
    for (const Term& term : query.head)
      if (term.variable < 0) constants.insert(term.constant);
  }
}

}  // namespace

// Gives nothing when the run itself fails or when the reader meets something outside the fragment.
// The messages of the run go to a stream that is thrown away, since the caller just learns that
// the query was not read.
std::optional<UnionQuery> readUnion(const Schema& schema, const ParsedQuery& query) {
  ColumnRecorder recorder;
  RunSettings settings;
  settings.program = "relalg-check";
  settings.observer = &recorder;
  std::ostringstream silenced;
  Session session(settings, silenced);
  MemoryTables tables;
  // The tables keep their names and columns but get no rows: the run is there for the column
  // lists.
  for (const TableShape& table : schema) tables.add(table.name, table.columns, {});
  TableCatalog catalog = tables.catalog();
  if (!session.run(query, catalog).succeeded()) return std::nullopt;
  // The recorder is emptied into the reader, which must happen after the run has filled it.
  return UnionReader(schema, query, std::move(recorder.columns)).read();
}

// Checks containment both ways, as one way alone would accept a query that gives fewer rows. Two
// empty unions are equivalent; an empty and a non-empty one are not. Column names are not
// compared.
bool equivalentUnions(const UnionQuery& first, const UnionQuery& second) {
  for (const ConjunctiveQuery& query : first)
    if (!containedIn(query, second)) return false;
  for (const ConjunctiveQuery& query : second)
    if (!containedIn(query, first)) return false;
  return true;
}

std::vector<Database> canonicalDifferences(const Schema& schema, const UnionQuery& first,
                                           const UnionQuery& second) {
  // Constants of both unions are gathered before any database is made, because a fresh value must
  // be new to the other union as well.
  std::set<std::string> constants;
  addConstants(first, constants);
  addConstants(second, constants);
  std::vector<Database> databases;
  for (int side = 0; side < 2; ++side) {
    const UnionQuery& from = side == 0 ? first : second;
    const UnionQuery& other = side == 0 ? second : first;
    for (const ConjunctiveQuery& query : from)
      if (!containedIn(query, other))
        if (std::optional<Database> database = canonical(schema, query, constants))
          databases.push_back(std::move(*database));
  }
  return databases;
}

}  // namespace relalg
