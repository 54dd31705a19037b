// The query parsed once: its operator calls in the order they run, each with its argument text
// as pieces, and what else the scan met. The evaluator runs this tree; the plan, the checks, the
// trace and relalg-sql walk it. Nothing else reads the query text.
//
// The scan: only "(", "," and ")" are special, and the current token loses its leading spaces
// at each of them. A call whose name is an operator keyword (operators/operator_table.h: exact
// case, written directly before "(") runs when its ")" is read, and its result's name takes the
// place of the whole call; any other call stays as text, its arguments joined by single commas.
// Text that follows a ")" is joined to what the call left. So an argument text is a row of
// pieces: text, and the results of inner calls.
//
// A result's name never begins with a space (a derived name, or a rename's new name, which the
// scan trimmed), so trimming never reaches into one and the pieces are known before any call
// runs. Only a call's name can depend on a result ("un" returned, then "ion(" read): such a call
// is kept as text and marked; the evaluator refuses it if the name turns out to be a keyword.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operators/operator_table.h"

namespace relalg {

struct ArgumentPiece {
  static constexpr std::size_t kText = static_cast<std::size_t>(-1);
  // The inner call whose result stands here, or kText.
  std::size_t call = kText;
  // kText: the bytes as the scan leaves them, and where each of them stands in the query.
  std::string text;
  std::vector<std::size_t> positions;
};
using PieceList = std::vector<ArgumentPiece>;

struct QueryCall {
  const OperatorInfo* info;
  std::size_t keywordPosition;  // where its keyword starts in the query
  std::size_t closePosition;    // its ")"
  PieceList arguments;          // the argument text the operator gets
};

// Where a call that is no operator call stands.
enum class CallPlace {
  kTable,         // where a table is expected: outside every call, or an operator's argument
  kCondition,     // in the condition of a select (after its first ",")
  kRenameTarget,  // after the first "," of a rename, where "N(c1,c2,...)" belongs
};

// The bytes of a call's name that the tree keeps, more than a message shows of it: the text
// before a "(" can be as long as the query, and keeping it whole for every call would make a
// long query quadratic.
constexpr std::size_t kKeptNameBytes = 64;

// A call that is no operator call, when its ")" is read.
struct TextCall {
  // As the scan kept it ("selct", "Select", "select " or ""), cut to kKeptNameBytes bytes (a
  // result counting as one), without the places of its bytes.
  PieceList name;
  std::size_t position;       // where its name starts in the query
  std::size_t openPosition;   // its "("
  std::size_t closePosition;  // its ")"
  CallPlace place;
  std::size_t callsBefore;  // the operator calls closed before it
  bool nameHasResult;       // the name holds an inner call's result
  // Its arguments joined by single commas, when no call opens inside it (a call's text holds its
  // inner calls' texts, and keeping them for every call would make deep nesting quadratic).
  std::optional<PieceList> plainArguments;
};

// A call never closed.
struct UnclosedCall {
  PieceList name;  // its keyword, or its name as for a TextCall
  std::size_t position;
  std::size_t openPosition;
};

struct QueryTree {
  std::vector<QueryCall> calls;  // in the order their ")" is read: the order they run
  PieceList result;              // the text the query leaves: normally one call's result
  std::vector<TextCall> textCalls;
  std::vector<UnclosedCall> unclosed;  // outermost first; none when the scan stopped early
  // A ")" that closes no open call: the scan stopped there, after `calls`.
  std::optional<std::size_t> strayClose;
};

QueryTree parseQuery(std::string_view query);

// The text of `pieces`, with resultOf(i) for the result of call i.
using ResultNames = std::function<std::string_view(std::size_t call)>;
std::string textOf(const PieceList& pieces, const ResultNames& resultOf);

// Where the byte at `offset` of textOf(pieces, resultOf) stands in the query: a byte of a
// result stands at its call's keyword. npos past the end.
std::size_t queryPosition(const QueryTree& tree, const PieceList& pieces,
                          const ResultNames& resultOf, std::size_t offset);

}  // namespace relalg
