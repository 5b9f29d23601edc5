// The relaxation rows of a quotient w = x/y (shared by the quotient routine's two
// files).
#pragma once

#include "global/relax/rlx_app.h"

struct RlxQuotient {
  RlxApp &a;
  int x;      // numerator column, -1 when fixed
  int xIdx;   // number index of a fixed numerator
  int y;      // divisor column
  double nl, nu, dl, du;
};

// Steps of the relaxation around a.w: product bounds, the split of a divisor crossing
// zero, fraction bounds, mean cuts and the final envelope or tangent.
int rlx_quotient_rows(RlxQuotient &q);
