#include "condition/condition_syntax.h"

#include <algorithm>
#include <optional>

namespace relalg {

namespace {

// Reads the text once, left to right, keeping the open calls on a stack.
class SyntaxReader {
 public:
  SyntaxReader(std::string_view text, std::vector<SyntaxNode>& nodes)
      : text_(text), nodes_(nodes) {}

  // Returns the position of a ")" that closes no call, or npos.
  std::size_t run() {
    add(SyntaxKind::kCondition, 0, 0);
    startArgument(0, 0);
    for (std::size_t at = 0; at < text_.size(); ++at) {
      char c = text_[at];
      if (c == '(') {
        open(at);
      } else if (c == ',') {
        endArgument(at);
        startArgument(calls_.empty() ? 0 : calls_.back(), at + 1);
      } else if (c == ')') {
        endArgument(at);
        if (calls_.empty()) {
          resultArgument_ = argument_;
          finish(0, at);
          return at;
        }
        close(at);
      }
    }
    endArgument(text_.size());
    resultArgument_ = argument_;
    // Calls left open end with the text, innermost first, each with the argument it stands in.
    while (!calls_.empty()) {
      std::size_t call = calls_.back();
      calls_.pop_back();
      finish(call, text_.size());
      finish(nodes_[call].parent, text_.size());
    }
    finish(0, text_.size());
    return std::string_view::npos;
  }

  std::size_t resultArgument() const { return resultArgument_; }

 private:
  std::size_t add(SyntaxKind kind, std::size_t begin, std::size_t parent) {
    SyntaxNode node{kind};
    node.begin = begin;
    node.parent = parent;
    nodes_.push_back(node);
    return nodes_.size() - 1;
  }

  void finish(std::size_t index, std::size_t end) {
    nodes_[index].end = end;
    nodes_[index].subtreeEnd = nodes_.size();
  }

  void startArgument(std::size_t call, std::size_t begin) {
    argument_ = add(SyntaxKind::kArgument, begin, call);
    runStart_ = begin;
    afterCall_ = false;
  }

  // Ends the current argument at a special byte: the bytes since the last one are text.
  void endArgument(std::size_t at) {
    if (at > runStart_) finish(add(SyntaxKind::kText, runStart_, argument_), at);
    finish(argument_, at);
  }

  void open(std::size_t at) {
    std::optional<ConditionKeyword> keyword;
    if (!afterCall_) keyword = findConditionKeyword(text_.substr(runStart_, at - runStart_));
    std::size_t call =
        add(keyword ? SyntaxKind::kKeywordCall : SyntaxKind::kOtherCall, runStart_, argument_);
    if (keyword) nodes_[call].keyword = *keyword;
    nodes_[call].open = at;
    calls_.push_back(call);
    startArgument(call, at + 1);
  }

  void close(std::size_t at) {
    std::size_t call = calls_.back();
    calls_.pop_back();
    nodes_[call].closed = true;
    finish(call, at + 1);
    // Back in the argument the call stands in; the text after ")" goes on from the call's.
    argument_ = nodes_[call].parent;
    runStart_ = at + 1;
    afterCall_ = true;
  }

  std::string_view text_;
  std::vector<SyntaxNode>& nodes_;
  std::vector<std::size_t> calls_;  // the open calls, innermost last
  std::size_t argument_ = 0;        // the argument being read
  std::size_t runStart_ = 0;        // where the ordinary bytes since the last special one begin
  bool afterCall_ = false;          // a call has closed in the argument being read
  std::size_t resultArgument_ = 1;
};

}  // namespace

ConditionSyntax::ConditionSyntax(std::string_view condition) : text_(condition) {
  SyntaxReader reader(text_, nodes_);
  strayClose_ = reader.run();
  resultArgument_ = reader.resultArgument();
}

std::size_t ConditionSyntax::firstNodeFrom(std::size_t position) const {
  auto found = std::lower_bound(
      nodes_.begin(), nodes_.end(), position,
      [](const SyntaxNode& node, std::size_t value) { return node.begin < value; });
  return static_cast<std::size_t>(found - nodes_.begin());
}

std::vector<SyntaxStretch> ConditionSyntax::pieces(std::size_t call) const {
  std::vector<SyntaxStretch> result;
  std::size_t start = nodes_[call].open + 1;
  // Every argument but the first of a call in the keyword call's own text starts after a ",".
  for (std::size_t i = call + 1; i < nodes_[call].subtreeEnd;) {
    const SyntaxNode& node = nodes_[i];
    if (node.kind == SyntaxKind::kArgument && i != node.parent + 1) {
      result.push_back({start, node.begin - 1});
      start = node.begin;
    }
    i = node.kind == SyntaxKind::kKeywordCall ? node.subtreeEnd : i + 1;
  }
  result.push_back({start, nodes_[call].end - 1});
  return result;
}

bool ConditionSyntax::holdsKeywordCall(SyntaxStretch stretch) const {
  bool holds = false;
  forEachPart(
      stretch, [](std::size_t, std::size_t) {}, [&](std::size_t) { holds = true; });
  return holds;
}

}  // namespace relalg
