// The small model of the block-structure tests: two independent blocks and a column in
// no row.  x1, x2, y1, y2 in [0, 10], e in [0, 5];
// A1: x1 + 2x2 <= 4, A2: 3x1 + x2 <= 6, B1: 2y1 + 2y2 <= 5, B2: y1 - y2 <= 1;
// max 2x1 + 3x2 + 3y1 + 2y2 + e + 10.
#pragma once

#include "api_support.h"
#include "kavor.h"

namespace blocktest {

inline kxtest::DenseLp named_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.objConst = 10.0;
  lp.c = {2, 3, 3, 2, 1};
  lp.a = {{1, 2, 0, 0, 0}, {3, 1, 0, 0, 0}, {0, 0, 2, 2, 0}, {0, 0, 1, -1, 0}};
  lp.b = {4, 6, 5, 1};
  lp.types = "LLLL";
  lp.l.assign(5, 0.0);
  lp.u = {10, 10, 10, 10, 5};
  return lp;
}

}  // namespace blocktest
