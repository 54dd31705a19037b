// Who points into a row set: the count of the sets whose rows are entries of its list or lie in
// its texts (a view, a merge, a list of kept rows), so that the set neither gives its list back
// nor moves its texts while one of them lives.
//
// The viewed set holds a Viewers; each set that points into it holds a token from it and drops
// the token when it is reassigned or destroyed. A token also holds the viewed set's own tokens,
// so that a view of a view keeps the first set viewed too, at the cost of one token per level.
// Tokens stay valid when the viewed set is moved (the count lives beside it, not in it). One
// thread at a time.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace relalg {

struct ViewerHold;
// One set's hold on another: while it lives, the other counts it as a viewer.
using ViewerToken = std::shared_ptr<ViewerHold>;

struct ViewerHold {
  std::shared_ptr<const char> count;
  // The holds of the viewed set on the sets it points into.
  std::vector<ViewerToken> through;

  ViewerHold(std::shared_ptr<const char> held, std::vector<ViewerToken> heldThrough)
      : count(std::move(held)), through(std::move(heldThrough)) {}
  ViewerHold(const ViewerHold&) = delete;
  ViewerHold& operator=(const ViewerHold&) = delete;
  // A chain of views of views, one per level of a deeply nested query, is let go one hold at a
  // time rather than by one nested call per level.
  ~ViewerHold() {
    std::vector<ViewerToken> pending = std::move(through);
    while (!pending.empty()) {
      ViewerToken last = std::move(pending.back());
      pending.pop_back();
      if (last.use_count() == 1) {
        for (ViewerToken& inner : last->through) pending.push_back(std::move(inner));
        last->through.clear();
      }
    }
  }
};

class Viewers {
 public:
  // A token for a new viewer of a set that itself holds `through`.
  ViewerToken token(std::vector<ViewerToken> through) {
    if (count_ == nullptr) count_ = std::make_shared<const char>();
    return std::make_shared<ViewerHold>(count_, std::move(through));
  }
  // True while any token handed out lives.
  bool any() const { return count_ != nullptr && count_.use_count() > 1; }

 private:
  std::shared_ptr<const char> count_;
};

}  // namespace relalg
