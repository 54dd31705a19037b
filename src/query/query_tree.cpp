#include "query/query_tree.h"

#include <algorithm>
#include <utility>

namespace relalg {

namespace {

// The text of the open calls lives in one buffer, already normalised, beside where each of its
// bytes came from: a query position, or a result (kResult and the call's index) for the one
// byte that stands for an inner call's result. A call that is no operator call occupies
// "name(" followed by its completed arguments joined by ",", so closing it only appends ")".
// This keeps the pass linear however deep calls nest.
constexpr std::size_t kResult = static_cast<std::size_t>(1) << (sizeof(std::size_t) * 8 - 1);

struct OpenCall {
  const OperatorInfo* info;  // null: no operator call
  std::size_t start;         // where the call's text begins in the buffer
  std::size_t argumentsStart;
  std::size_t keywordPosition;
  std::size_t openPosition;
  bool pastFirstComma = false;  // a "," has been read with this call innermost
  CallPlace place = CallPlace::kTable;
  bool nameHasResult = false;
  bool holdsCall = false;  // a call opened inside it
};

class Scanner {
 public:
  QueryTree scan(std::string_view query) {
    for (std::size_t at = 0; at < query.size(); ++at) {
      char c = query[at];
      if (c == '(') {
        open(at);
      } else if (c == ',') {
        leftTrimToken();
        if (!open_.empty()) open_.back().pastFirstComma = true;
        append(',', at);
        tokenStart_ = text_.size();
      } else if (c == ')') {
        if (!close(at)) {
          tree_.strayClose = at;
          tree_.result = piecesOf(tokenStart_, text_.size());
          return std::move(tree_);
        }
      } else {
        append(c, at);
      }
    }
    for (const OpenCall& call : open_) {
      PieceList name;
      if (call.info != nullptr) {
        name.push_back({ArgumentPiece::kText, std::string(call.info->keyword), {}});
      } else {
        name = nameOf(call);
      }
      tree_.unclosed.push_back({std::move(name), call.keywordPosition, call.openPosition});
    }
    tree_.result = piecesOf(tokenStart_, text_.size());
    return std::move(tree_);
  }

 private:
  void append(char c, std::size_t origin) {
    text_ += c;
    origin_.push_back(origin);
  }

  void leftTrimToken() {
    std::size_t first = tokenStart_;
    while (first < text_.size() && text_[first] == ' ' && (origin_[first] & kResult) == 0) ++first;
    text_.erase(tokenStart_, first - tokenStart_);
    origin_.erase(origin_.begin() + static_cast<std::ptrdiff_t>(tokenStart_),
                  origin_.begin() + static_cast<std::ptrdiff_t>(first));
    for (auto at = resultAt_.rbegin(); at != resultAt_.rend() && *at >= first; ++at)
      *at -= first - tokenStart_;
  }

  // Cuts the buffer back to `size` bytes.
  void truncate(std::size_t size) {
    text_.resize(size);
    origin_.resize(size);
    while (!resultAt_.empty() && resultAt_.back() >= size) resultAt_.pop_back();
  }

  // Where the byte at `index` of the buffer stands in the query.
  std::size_t positionOf(std::size_t index) const {
    std::size_t origin = origin_[index];
    return (origin & kResult) != 0 ? tree_.calls[origin & ~kResult].keywordPosition : origin;
  }

  // The place of a call opened inside the innermost open call. A call inside a call that is no
  // operator call stands where that call stands.
  CallPlace placeInside() const {
    if (open_.empty()) return CallPlace::kTable;
    const OpenCall& enclosing = open_.back();
    if (enclosing.info == nullptr) return enclosing.place;
    if (!enclosing.pastFirstComma) return CallPlace::kTable;
    switch (partPastFirstComma(enclosing.info->form)) {
      case ArgumentPart::kTable:
        return CallPlace::kTable;
      case ArgumentPart::kCondition:
        return CallPlace::kCondition;
      case ArgumentPart::kNewName:
        return CallPlace::kRenameTarget;
    }
    return CallPlace::kTable;
  }

  void open(std::size_t at) {
    leftTrimToken();
    std::string_view token(text_.data() + tokenStart_, text_.size() - tokenStart_);
    std::size_t namePosition = token.empty() ? at : positionOf(tokenStart_);
    bool hasResult = !resultAt_.empty() && resultAt_.back() >= tokenStart_;
    if (!open_.empty()) open_.back().holdsCall = true;
    const OperatorInfo* info = hasResult ? nullptr : findOperator(token);
    if (info != nullptr) {
      truncate(tokenStart_);
      open_.push_back({info, tokenStart_, tokenStart_, namePosition, at});
    } else {
      CallPlace place = placeInside();
      append('(', at);
      open_.push_back(
          {nullptr, tokenStart_, text_.size(), namePosition, at, false, place, hasResult});
    }
    tokenStart_ = text_.size();
  }

  // Closes the innermost open call; false when there is none.
  bool close(std::size_t at) {
    leftTrimToken();
    if (open_.empty()) return false;
    OpenCall call = open_.back();
    open_.pop_back();
    if (call.info == nullptr) {
      std::optional<PieceList> plain;
      if (!call.holdsCall) plain = piecesOf(call.argumentsStart, text_.size());
      tree_.textCalls.push_back({nameOf(call), call.keywordPosition, call.openPosition, at,
                                 call.place, tree_.calls.size(), call.nameHasResult,
                                 std::move(plain)});
      append(')', at);
    } else {
      tree_.calls.push_back(
          {call.info, call.keywordPosition, at, piecesOf(call.argumentsStart, text_.size())});
      truncate(call.start);
      resultAt_.push_back(text_.size());
      append('\x01', kResult | (tree_.calls.size() - 1));
    }
    tokenStart_ = call.start;
    return true;
  }

  PieceList nameOf(const OpenCall& call) const {
    std::size_t end = call.argumentsStart - 1;  // its "("
    return piecesOf(call.start, std::min(end, call.start + kKeptNameBytes), false);
  }

  // The buffer's bytes [from, to) as pieces: each run of text one piece, each result one.
  PieceList piecesOf(std::size_t from, std::size_t to, bool withPositions = true) const {
    PieceList pieces;
    for (std::size_t i = from; i < to;) {
      if ((origin_[i] & kResult) != 0) {
        pieces.push_back({origin_[i] & ~kResult, {}, {}});
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < to && (origin_[end] & kResult) == 0) ++end;
      ArgumentPiece& piece = pieces.emplace_back();
      piece.text.assign(text_, i, end - i);
      if (withPositions) piece.positions.assign(origin_.begin() + i, origin_.begin() + end);
      i = end;
    }
    return pieces;
  }

  std::string text_;
  std::vector<std::size_t> origin_;
  std::vector<std::size_t> resultAt_;  // where the buffer holds results, in order
  std::size_t tokenStart_ = 0;         // the current token is text_[tokenStart_, end)
  std::vector<OpenCall> open_;
  QueryTree tree_;
};

}  // namespace

QueryTree parseQuery(std::string_view query) {
  return Scanner().scan(query);
}

std::string textOf(const PieceList& pieces, const ResultNames& resultOf) {
  std::string text;
  for (const ArgumentPiece& piece : pieces)
    text +=
        piece.call == ArgumentPiece::kText ? std::string_view(piece.text) : resultOf(piece.call);
  return text;
}

std::size_t queryPosition(const QueryTree& tree, const PieceList& pieces,
                          const ResultNames& resultOf, std::size_t offset) {
  for (const ArgumentPiece& piece : pieces) {
    std::size_t size =
        piece.call == ArgumentPiece::kText ? piece.text.size() : resultOf(piece.call).size();
    if (offset < size)
      return piece.call == ArgumentPiece::kText ? piece.positions[offset]
                                                : tree.calls[piece.call].keywordPosition;
    offset -= size;
  }
  return std::string_view::npos;
}

}  // namespace relalg
