// Relaxations of EXP (convex) and ERF (convex below 0, concave above).
#include <cmath>

#include "global/relax/relax.h"
#include "nlp/reform/cuts.h"

namespace {

// Ends beyond ±ln 1e29 (about 66.8) are pulled in to keep exp within range: [-100, 100] becomes
// about [-66.8, 66.8]. The secant is allowed only if neither end moved, since beyond a moved end
// the convex curve rises above the chord and valid points would be cut off.
int exp_cuts(RlxFrame &f) {
  if (rlx_level(f.mode) == 3) return 0;
  const double L = std::log(1e29);
  const double hi = f.hi > L && L > f.lo ? L : f.hi;
  const double lo = f.lo < -L && hi > -L ? -L : f.lo;
  return rlx_envelope(f, lo, hi, lo == f.lo && hi == f.hi, 1);
}

int erf_cuts(RlxFrame &f) {
  if (rlx_level(f.mode) == 3) return 0;
  if (f.lo >= 0.0 || f.hi <= 0.0) {
    // Beyond ±8 erf equals ±1 in double precision, so the envelope is built on the clamped range,
    // again without the secant once an end has moved.
    const double lo = std::fmax(-8.0, std::fmin(8.0, f.lo));
    const double hi = std::fmax(-8.0, std::fmin(8.0, f.hi));
    return rlx_envelope(f, lo, hi, lo == f.lo && hi == f.hi, f.lo >= 0.0 ? 0 : 1);
  }
  const int rc = lin_add_univariate_cuts(f.model, f.w, f.set, f.x, f.lo, f.hi, 0.0, f.s,
                                         f.pos + 1, 0, 0);
  // Code 11 from the cut builder is not treated as a failure.
  return rc == 11 ? 0 : rc;
}

}  // namespace

int rlx_exp(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, exp_cuts, false});
}

int rlx_erf(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, erf_cuts, false});
}
