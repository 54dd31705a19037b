/*
 * Lists the small changes that can be made to a query's text: swapped sources, dropped selects,
 * changed column lists and changed conditions. For each call, PlacedText flattens the arguments
 * into a text that the argument and condition readers can cut, and maps what they find back to
 * bytes of the query. EditFinder turns those places into replacements with a cost and sorts them,
 * cheapest first. Nothing is run or judged here, and each edit is meant for the unchanged query,
 * since its positions refer to that text.
 */
#include "check/hints.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "condition/condition_keywords.h"
#include "condition/condition_syntax.h"
#include "operators/argument_reading.h"

namespace relalg {

namespace {

// Stands for an inner call's result in an argument text.
constexpr std::string_view kResultStandIn = "\x01";

// A call's argument text with each inner result as one stand-in byte, and for each of its bytes
// the query bytes it stands for: a text byte its own, a result its whole call.
struct PlacedText {
  std::string text;
  // One entry per byte of text, which is what makes an offset in the text usable as an index here;
  // whatever appends to one must append to the other.
  std::vector<std::pair<std::size_t, std::size_t>> spans;

  PlacedText(const QueryTree& tree, const PieceList& pieces) {
    for (const ArgumentPiece& piece : pieces) {
      if (piece.call == ArgumentPiece::kText) {
        text += piece.text;
        for (std::size_t position : piece.positions) spans.emplace_back(position, position + 1);
      } else {
        text += kResultStandIn;
        const QueryCall& call = tree.calls[piece.call];
        // The end is one past the closing parenthesis, so an edit that moves this result moves the
        // whole call.
        spans.emplace_back(call.keywordPosition, call.closePosition + 1);
      }
    }
  }

  // The query bytes of the text bytes [offset, offset + size); nullopt for none.
  std::optional<std::pair<std::size_t, std::size_t>> span(std::size_t offset,
                                                          std::size_t size) const {
    if (size == 0 || offset + size > spans.size()) return std::nullopt;
    // Runs from the start of the first byte's span to the end of the last one's. With spans
    // (10,11), (11,12) and (12,21), the last being a result, offset 1 and size 2 give (11,21).
    return std::pair{spans[offset].first, spans[offset + size - 1].second};
  }
};

// A comparison changes its strictness but not its direction, while EQ and NEQ, and AND and OR,
// trade places. NOT has no counterpart; conditionEdits unwraps it instead.
std::optional<ConditionKeyword> neighbour(ConditionKeyword keyword) {
  switch (keyword) {
    case ConditionKeyword::kLT:
      return ConditionKeyword::kLTE;
    case ConditionKeyword::kLTE:
      return ConditionKeyword::kLT;
    case ConditionKeyword::kGT:
      return ConditionKeyword::kGTE;
    case ConditionKeyword::kGTE:
      return ConditionKeyword::kGT;
    case ConditionKeyword::kEQ:
      return ConditionKeyword::kNEQ;
    case ConditionKeyword::kNEQ:
      return ConditionKeyword::kEQ;
    case ConditionKeyword::kAND:
      return ConditionKeyword::kOR;
    case ConditionKeyword::kOR:
      return ConditionKeyword::kAND;
    case ConditionKeyword::kNOT:
      return std::nullopt;
  }
  return std::nullopt;
}

bool contains(const std::vector<std::string>& values, std::string_view value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Collects edits over one pass through the calls. The list is moved out at the end of find(), so a
// finder serves one search; query and values are held by reference.
class EditFinder {
 public:
  EditFinder(const ParsedQuery& query, const EditValues& values) : query_(query), values_(values) {}

  std::vector<QueryEdit> find() {
    for (const QueryCall& call : query_.tree.calls) {
      const PlacedText placed(query_.tree, call.arguments);
      const ArgumentReading reading = readArguments(call.info->form, placed.text);
      const std::string_view keyword = call.info->keyword;
      if (keyword == "minus" && reading.sources.size() == 2) swapSources(placed, reading);
      if (keyword == "select" && !reading.sources.empty()) {
        dropSelect(call, placed, reading.sources.front());
        if (reading.condition) conditionEdits(placed, *reading.condition);
      }
      if (keyword == "project") columnEdits(placed, reading.columns);
    }
    // Ties in cost go to the edit that begins earlier, and ties in both keep the order in which
    // they were found, so the same query gives the same list.
    std::stable_sort(edits_.begin(), edits_.end(), [](const QueryEdit& a, const QueryEdit& b) {
      return a.cost != b.cost ? a.cost < b.cost : a.begin < b.begin;
    });
    return std::move(edits_);
  }

 private:
  std::string bytes(std::pair<std::size_t, std::size_t> span) const {
    return query_.text.substr(span.first, span.second - span.first);
  }

  void add(std::size_t begin, std::size_t end, std::string replacement, int cost) {
    edits_.push_back({begin, end, std::move(replacement), cost});
  }

  void swapSources(const PlacedText& placed, const ArgumentReading& reading) {
    auto first = placed.span(reading.sources[0].offset, reading.sources[0].size);
    auto second = placed.span(reading.sources[1].offset, reading.sources[1].size);
    // The swap needs the first source to end before the second starts, as the text between them is
    // cut out by those two positions.
    if (!first || !second || first->second > second->first) return;
    // One edit covers both sources and keeps what stands between them: "R, S" becomes "S, R".
    add(first->first, second->second,
        bytes(*second) + bytes({first->second, second->first}) + bytes(*first), 1);
  }

  void dropSelect(const QueryCall& call, const PlacedText& placed, const TextRange& source) {
    // The whole call gives way to the text of its source, so a source that is itself a call stays
    // complete.
    if (auto span = placed.span(source.offset, source.size))
      add(call.keywordPosition, call.closePosition + 1, bytes(*span), 2);
  }

  void columnEdits(const PlacedText& placed, const std::vector<TextRange>& columns) {
    if (columns.empty()) return;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const TextRange& column : columns) {
      auto span = placed.span(column.offset, column.size);
      // One column without a place ends the work, because the loops below need spans parallel to
      // columns.
      if (!span) return;
      spans.push_back(*span);
    }
    // A column dropped with the "," before it (after it, for the first).
    for (std::size_t i = 0; columns.size() > 1 && i < spans.size(); ++i) {
      // In "a, b, c", dropping a removes "a, " and dropping c removes ", c". A list of one column
      // is left alone, since nothing would remain.
      if (i == 0)
        add(spans[0].first, spans[1].first, "", 2);
      else
        add(spans[i - 1].second, spans[i].second, "", 2);
    }
    for (const std::string& name : values_.projectable) {
      bool listed = false;
      for (const TextRange& column : columns) listed = listed || column.in(placed.text) == name;
      // Begin and end are equal, so this inserts after the last column and replaces nothing.
      if (!listed) add(spans.back().second, spans.back().second, "," + name, 2);
    }
  }

  void conditionEdits(const PlacedText& placed, const TextRange& range) {
    const std::string condition(range.in(placed.text));
    const ConditionSyntax syntax(condition);
    // The query bytes of condition bytes [begin, end).
    auto span = [&](std::size_t begin, std::size_t end) {
      // Condition offsets count from the condition's start, so the range's offset is added before
      // the lookup.
      return placed.span(range.offset + begin, end - begin);
    };
    for (std::size_t i = 0; i < syntax.nodes().size(); ++i) {
      const SyntaxNode& node = syntax.node(i);
      if (node.kind != SyntaxKind::kKeywordCall || !node.closed) continue;
      const auto whole = span(node.begin, node.end);
      if (!whole) continue;
      if (std::optional<ConditionKeyword> other = neighbour(node.keyword)) {
        // From begin to open is the keyword alone, so the arguments stay as they are.
        if (auto name = span(node.begin, node.open))
          add(name->first, name->second, std::string(keywordText(*other)), 1);
      }
      if (node.keyword == ConditionKeyword::kNOT) {
        // NOT(x) becomes x, in the query's own bytes.
        const SyntaxStretch inner = syntax.argumentText(i);
        if (auto kept = span(inner.begin, inner.end))
          add(whole->first, whole->second, bytes(*kept), 2);
      } else if (!insideNot(syntax, node)) {
        // A call directly inside NOT is not wrapped again, as a double negation would change
        // nothing.
        add(whole->first, whole->second, "NOT(" + bytes(*whole) + ")", 3);
      }
      if (isComparison(node.keyword)) literalEdits(syntax, i, span);
    }
  }

  static bool insideNot(const ConditionSyntax& syntax, const SyntaxNode& node) {
    // Two steps up: the parent is the argument that the call stands in, and the parent of that is
    // the call holding the argument.
    const SyntaxNode& holder = syntax.node(syntax.node(node.parent).parent);
    return holder.kind == SyntaxKind::kKeywordCall && holder.keyword == ConditionKeyword::kNOT;
  }

  template <typename Span>
  void literalEdits(const ConditionSyntax& syntax, std::size_t call, Span&& span) {
    const std::vector<SyntaxStretch> pieces = syntax.pieces(call);
    if (pieces.size() != 2) return;
    for (const SyntaxStretch& piece : pieces) {
      if (piece.empty() || syntax.holdsKeywordCall(piece)) continue;
      const std::string_view literal = syntax.bytes(piece);
      // A side that names a column is kept; the edits swap literals for other literals.
      if (contains(values_.columns, literal)) continue;
      auto place = span(piece.begin, piece.end);
      if (!place) continue;
      // With the values 1 and 2, EQ(a,1) gets a single edit here, putting 2 in place of 1.
      for (const std::string& value : values_.literals)
        if (value != literal) add(place->first, place->second, value, 3);
    }
  }

  const ParsedQuery& query_;
  const EditValues& values_;
  std::vector<QueryEdit> edits_;
};

}  // namespace

std::vector<QueryEdit> singleEdits(const ParsedQuery& query, const EditValues& values) {
  return EditFinder(query, values).find();
}

}  // namespace relalg
