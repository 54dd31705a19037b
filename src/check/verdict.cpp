/*
 * Maps each verdict kind to its report word and its exit status through two separate switches, so
 * a new kind needs a case in both.
 */
#include "check/verdict.h"

namespace relalg {

const char* verdictWord(VerdictKind kind) {
  switch (kind) {
    case VerdictKind::kEquivalent:
      return "equivalent";
    case VerdictKind::kDiffers:
      return "differs";
    case VerdictKind::kColumnsDiffer:
      return "columns-differ";
    case VerdictKind::kNoDifferenceFound:
      return "no-difference-found";
    case VerdictKind::kError:
      return "error";
  }
  // Reached only by a value outside the enumerators, which verdictStatus likewise treats as an
  // error.
  return "error";
}

int verdictStatus(VerdictKind kind) {
  switch (kind) {
    case VerdictKind::kDiffers:
    case VerdictKind::kColumnsDiffer:
      return 1;
    case VerdictKind::kError:
      return 2;
    case VerdictKind::kEquivalent:
    case VerdictKind::kNoDifferenceFound:
      return 0;
  }
  return 2;
}

}  // namespace relalg
