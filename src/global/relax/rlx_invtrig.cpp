// Relaxations of ASIN, ACOS and ATAN: the domain [-1, 1] of ASIN and ACOS, then the
// envelope of one curvature on either side of 0, or the convex-concave envelope of a
// range holding the inflection point 0.
#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"

// Writes x - number >= 0 or <= 0 as a row that the caller knows x's range cannot meet. The number
// is an index: -6 is the stored 1, -7 the stored -1.
int rlx_infeasible_row(RlxFrame &f, int number, char side) {
  CodeBlock *rows = f.model->pInstructList->pRows;
  int rc = lin_emit(rows, EP_PUSH_VAR, f.x);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_NUM, number);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  return rc ? rc : lin_add_function(rows, side);
}

// convexAbove and convexBelow give the curvature on either side of 0; code goes to the cut builder
// only when the range straddles 0. The level 3 return comes first, so that level gets no
// infeasible row either.
int rlx_curvature_cuts(RlxFrame &f, bool domain, int convexAbove, int convexBelow, int code) {
  if (rlx_level(f.mode) == 3 || f.x < 0) return 0;
  double lo = f.lo, hi = f.hi;
  if (domain) {
    if (lo < -1.0) {
      if (hi < -1.0) return rlx_infeasible_row(f, -7, 'G');
      // The operator has no points outside [-1, 1], so clipping [-3, 0.5] to [-1, 0.5] loses
      // nothing and the secant below stays valid on the clipped range.
      lo = -1.0;
    }
    if (hi > 1.0) {
      if (lo > 1.0) return rlx_infeasible_row(f, -6, 'L');
      hi = 1.0;
    }
  }
  if (lo >= 0.0) return rlx_envelope(f, lo, hi, 1, convexAbove);
  if (hi <= 0.0) return rlx_envelope(f, lo, hi, 1, convexBelow);
  const int rc = lin_add_univariate_cuts(f.model, f.w, f.set, f.x, lo, hi, 0.0, f.s, f.pos + 1,
                                         code, 0);
  return rc == 11 ? 0 : rc;
}

namespace {

int asin_cuts(RlxFrame &f) { return rlx_curvature_cuts(f, true, 1, 0, 1); }
// The curvature flags match those of ATAN, but ACOS is decreasing and passes its own code, 2.
int acos_cuts(RlxFrame &f) { return rlx_curvature_cuts(f, true, 0, 1, 2); }
int atan_cuts(RlxFrame &f) { return rlx_curvature_cuts(f, false, 0, 1, 0); }

}  // namespace

int rlx_asin(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, asin_cuts, false});
}

int rlx_acos(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, acos_cuts, false});
}

int rlx_atan(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, atan_cuts, false});
}
