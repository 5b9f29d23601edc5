// Relaxation of SQR: the convex envelope of x² over the operand range clipped so that
// the square stays below 1e29; the square of an integer operand is integer.
#include "global/relax/relax.h"

namespace {

int sqr_cuts(RlxFrame &f) {
  if (rlx_level(f.mode) == 3) return 0;
  const double R = 316227766016837.94;
  const double hi = f.hi > R && R > f.lo ? R : f.hi;
  const double lo = f.lo < -R && hi > -R ? -R : f.lo;
  return rlx_envelope(f, lo, hi, lo == f.lo && hi == f.hi, 1);
}

}  // namespace

int rlx_sqr(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, sqr_cuts, true});
}
