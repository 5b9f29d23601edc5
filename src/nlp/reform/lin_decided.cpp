// Comparisons whose answer the code itself gives.  The big-M rows of g1 >= g2 leave the
// excluded switch only delta/M away from its bound when g1 - g2 is 0, which lies inside
// any integrality tolerance: once the difference folds to the constant 0 (g1 and g2 the
// same words), a solve may take either answer.  Equal operand words decide the
// comparison outright (<= and >= hold, < and > fail), and its two binaries are fixed.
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

}  // namespace linz
