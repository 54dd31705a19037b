// Who points into a row set: the count of the sets whose rows are entries of its list or lie in
// its texts (a view, a merge, a list of kept rows), so that the set neither gives its list back
// nor moves its texts while one of them lives.
//
// The viewed set holds a Viewers; each set that points into it holds a token from it and drops
// the token when it is reassigned or destroyed. A token also holds the viewed set's own tokens,
// so that a view of a view keeps the first set viewed too, at the cost of one token per level.
// Tokens stay valid when the viewed set is moved (the count lives beside it, not in it), and may
// be dropped on any thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace relalg {

struct ViewerHold;
// One set's hold on another: while it lives, the other counts it as a viewer.
using ViewerToken = std::shared_ptr<const ViewerHold>;

struct ViewerHold {
  std::shared_ptr<const char> count;
  // The holds of the viewed set on the sets it points into.
  std::vector<ViewerToken> through;
};

class Viewers {
 public:
  // A token for a new viewer of a set that itself holds `through`.
  ViewerToken token(std::vector<ViewerToken> through) {
    if (count_ == nullptr) count_ = std::make_shared<const char>();
    return std::make_shared<const ViewerHold>(ViewerHold{count_, std::move(through)});
  }
  // True while any token handed out lives.
  bool any() const { return count_ != nullptr && count_.use_count() > 1; }

 private:
  std::shared_ptr<const char> count_;
};

}  // namespace relalg
