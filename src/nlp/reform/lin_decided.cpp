// Switches of the big-M linearisations that are decided before the solve.  The rows of
// g1 >= g2, and of SIGN(g) at g = 0, leave the excluded switch only delta/M away from its
// bound, which lies inside any integrality tolerance, so that a solve may take either
// answer.  Equal operand words decide a comparison outright (<= and >= hold, < and >
// fail), and a SIGN whose operand's range excludes one side has that side's switch closed.
#include <algorithm>

#include "nlp/reform/linearize.h"

namespace linz {

ComparisonBounds comparison_bounds(const LinWalk &w, int code, int s1, int e1, int s2, int e2) {
  const int *c = w.fb->paiCode;
  const bool same = e1 - s1 == e2 - s2 && std::equal(c + s1, c + e1, c + s2);
  // The answer is b2 for LTOREQ (true) and LTHAN (false), b1 for GTOREQ (true) and GTHAN
  // (false); b1 + b2 = 1.
  const double b2 = code == EP_LTOREQ || code == EP_GTHAN ? 1.0 : 0.0;
  if (!same) return ComparisonBounds{0.0, 1.0, 0.0, 1.0};
  return ComparisonBounds{1.0 - b2, 1.0 - b2, b2, b2};
}

double sign_switch_upper(const LinWalk &w, int from, int to, bool negative) {
  double lo = 0.0, hi = 0.0;
  if (!range_of(w, from, to, &lo, &hi)) return 1.0;
  return (negative ? lo >= 0.0 : hi <= 0.0) ? 0.0 : 1.0;
}

}  // namespace linz
