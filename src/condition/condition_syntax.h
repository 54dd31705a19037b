// A select condition read once into a tree. This is the only place that looks at the "(", ","
// and ")" of a condition: the per-row pass, the compiled program and the checks all walk the
// tree.
//
// The reading. Only "(", "," and ")" are special; every other byte, the space included, is
// ordinary text, and nothing is trimmed. A "(" opens a call named by the ordinary bytes directly
// before it. It is a keyword call when that name is exactly one of the nine keywords
// (condition_keywords.h) and it starts its argument: once a call has closed, the text goes on
// from that call's text, so in "EQ(a,b)EQ(c,d)" the second call is another call named "EQ",
// glued to the first. A "," inside a call ends one of its arguments; outside every call it ends
// a part of the condition, and only the text of the last part decides the condition. A ")"
// closes the innermost open call; one with no open call ends the reading there (a fault,
// reported by whoever evaluates the condition). Calls still open when the text ends stay
// unclosed, and the last argument of the innermost one is the text left at the end.
//
// The tree. Nodes are stored in text order, each before the nodes inside it (pre-order), and
// node 0 is the root. Positions are byte offsets into the condition text, which the tree views:
// the text must outlive it. Nothing recurses on the nesting depth, so conditions nested a
// hundred thousand deep are read and walked like any other. A tree does not change once read,
// so any number of threads may walk one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "condition/condition_keywords.h"

namespace relalg {

enum class SyntaxKind : std::uint8_t {
  kCondition,    // the root; its children are the parts between commas outside every call
  kArgument,     // an argument of a call, or such a part: texts and calls, in order
  kText,         // ordinary bytes that no "(" follows (those are a call's name)
  kKeywordCall,  // keyword "(" arguments ")"
  kOtherCall,    // name "(" arguments ")": once closed, plain text equal to its bytes
};

struct SyntaxNode {
  SyntaxKind kind;
  ConditionKeyword keyword = ConditionKeyword::kEQ;  // kKeywordCall only
  bool closed = false;                               // calls: a ")" closes it
  std::size_t begin = 0;       // first byte; for a call, the first byte of its name
  std::size_t end = 0;         // past the last byte: past a call's ")", or the text's end
  std::size_t open = 0;        // calls: where the "(" is
  std::size_t parent = 0;      // the root is its own parent
  std::size_t subtreeEnd = 0;  // the index past the node and all nodes inside it
};

// Bytes [begin, end) of the condition, in which each keyword call stands for its truth word:
// the argument text of a keyword call, a piece of one, or the text left at the end.
struct SyntaxStretch {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool empty() const { return begin == end; }
};

class ConditionSyntax {
 public:
  explicit ConditionSyntax(std::string_view condition);

  std::string_view text() const { return text_; }
  const std::vector<SyntaxNode>& nodes() const { return nodes_; }
  const SyntaxNode& node(std::size_t index) const { return nodes_[index]; }

  // The bytes of a node, and of a call's name.
  std::string_view bytes(const SyntaxNode& node) const {
    return text_.substr(node.begin, node.end - node.begin);
  }
  std::string_view bytes(SyntaxStretch stretch) const {
    return text_.substr(stretch.begin, stretch.end - stretch.begin);
  }
  std::string_view name(const SyntaxNode& call) const {
    return text_.substr(call.begin, call.open - call.begin);
  }

  // Where a ")" that closes no call stopped the reading, or npos. Nothing after it is read; every
  // call before it is closed, and the last part of the condition ends there.
  std::size_t strayClose() const { return strayClose_; }
  // The argument whose text is left at the end: the last part of the condition, or the last
  // argument of the innermost unclosed call.
  std::size_t resultArgument() const { return resultArgument_; }
  bool hasUnclosedCall() const { return node(resultArgument_).parent != 0; }

  // A call whose name is all of the text of its argument before its "(" (no call before it in
  // the argument). Only such a call can be a keyword call.
  bool startsItsArgument(std::size_t call) const { return call == node(call).parent + 1; }
  // The argument text of a closed keyword call, between its "(" and ")".
  SyntaxStretch argumentText(std::size_t call) const {
    return {node(call).open + 1, node(call).end - 1};
  }
  SyntaxStretch stretch(const SyntaxNode& node) const { return {node.begin, node.end}; }

  // A closed keyword call's argument text cut at every "," that no inner keyword call holds, the
  // commas of the other calls in it included: "EQ(f(a,b),c)" gives "f(a", "b)" and "c". Empty
  // pieces are kept, in their places.
  std::vector<SyntaxStretch> pieces(std::size_t call) const;

  // The parts of a stretch in text order: bytes(begin, end) for each run of the condition's own
  // bytes (never empty) and keywordCall(index) for each keyword call that no other keyword call
  // in the stretch holds.
  template <typename Bytes, typename KeywordCall>
  void forEachPart(SyntaxStretch stretch, Bytes&& bytes, KeywordCall&& keywordCall) const {
    std::size_t at = stretch.begin;
    for (std::size_t i = firstNodeFrom(stretch.begin);
         i < nodes_.size() && nodes_[i].begin < stretch.end;) {
      const SyntaxNode& node = nodes_[i];
      if (node.kind != SyntaxKind::kKeywordCall) {
        ++i;
        continue;
      }
      if (node.begin > at) bytes(at, node.begin);
      keywordCall(i);
      at = node.end;
      i = node.subtreeEnd;
    }
    if (stretch.end > at) bytes(at, stretch.end);
  }

  // The stretch's bytes with wordOf(index) put in for each keyword call that forEachPart names.
  template <typename WordOf>
  std::string textWith(SyntaxStretch stretch, WordOf&& wordOf) const {
    std::string text;
    forEachPart(
        stretch,
        [&](std::size_t begin, std::size_t end) { text += text_.substr(begin, end - begin); },
        [&](std::size_t call) { text += wordOf(call); });
    return text;
  }

  // True when the stretch holds a keyword call, and so depends on its truth word.
  bool holdsKeywordCall(SyntaxStretch stretch) const;

  // Visits the nodes in text order: enter(index) where a node begins, leave(index) where it ends
  // (for a closed call, at its ")"; for an unclosed one, at the end of the text). Keyword calls
  // thus leave in the order in which their ")" is read: innermost first, then left to right.
  template <typename Enter, typename Leave>
  void walk(Enter&& enter, Leave&& leave) const {
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      while (!inside.empty() && nodes_[inside.back()].subtreeEnd <= i) {
        leave(inside.back());
        inside.pop_back();
      }
      enter(i);
      inside.push_back(i);
    }
    while (!inside.empty()) {
      leave(inside.back());
      inside.pop_back();
    }
  }

 private:
  // The first node that begins at or after `position`.
  std::size_t firstNodeFrom(std::size_t position) const;

  std::string_view text_;
  std::vector<SyntaxNode> nodes_;
  std::size_t strayClose_;
  std::size_t resultArgument_ = 1;
};

}  // namespace relalg
