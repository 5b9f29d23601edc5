// Relaxations of the standard normal density NORMDENS (convex outside [-1, 1], concave
// inside) and of the inverse cdf NORMSINV (concave on (0, 0.5], convex on [0.5, 1)).
// Ranges across an inflection point get touching lines from the range's ends and the
// envelopes of the pieces; the density's tails are taken as flat beyond +-8.
#include <cmath>

#include "env/options/gop_options.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"

namespace {

double clamp8(double v) { return std::fmin(8.0, std::fmax(-8.0, v)); }
bool rows_wanted(const RlxFrame &f) { return rlx_level(f.mode) != 3 && f.x >= 0 && f.w >= 0; }
double box_tol(const RlxFrame &f) { return f.model->pGopOptions ? f.model->pGopOptions->dBoxTol : 1e-6; }

int skip11(int rc) { return rc == 11 ? 0 : rc; }

// lin_add_univariate_cuts over [a, b] of the frame's term.  The builder extends its
// envelope from the touching point to the column's own bound; with the range held at
// [a, b] for the call, that envelope stays inside the piece of one curvature it was
// made for (beyond it the density's curvature turns, and a tangent there would cut off
// the graph).
int touching(RlxFrame &f, double a, double b, double split, int code, int side) {
  NlpVarData *v = f.model->pInstructList->pVars;
  const double kl = v->padLower[f.x], ku = v->padUpper[f.x];
  v->padLower[f.x] = std::fmax(kl, a);
  v->padUpper[f.x] = std::fmin(ku, b);
  const int rc = lin_add_univariate_cuts(f.model, f.w, f.set, f.x, a, b, split, f.s, f.pos + 1,
                                         code, side);
  v->padLower[f.x] = kl;
  v->padUpper[f.x] = ku;
  return skip11(rc);
}

int normdens_cuts(RlxFrame &f) {
  if (!rows_wanted(f)) return 0;
  const double l = f.lo, u = f.hi;
  if (-1.0 <= l && u <= 1.0) return rlx_envelope(f, l, u, 1, 0);
  if (u <= -1.0 || l >= 1.0) return rlx_envelope(f, l, u, 1, 1);
  const double cl = clamp8(l), cu = clamp8(u);
  const LinTerm t{f.model, f.set, f.s, f.pos + 1, f.x};
  double fl = 0.0, gl = 0.0, fu = 0.0, gu = 0.0;
  int rc = lin_term_eval(t, cl, &fl, &gl);
  rc = rc ? rc : lin_term_eval(t, cu, &fu, &gu);
  if (rc) return rc;
  // Under-estimation.  When both inflection points lie inside and the chord test
  // fails, w keeps only its bounds from below.
  const double s = cu > cl ? (fu - fl) / (cu - cl) : 0.0;
  InstructionList *il = f.model->pInstructList;
  if (gl >= s && s >= gu) {
    rc = lin_emit_secant_row(il->pRows, il->pNumbers, box_tol(f), f.w, f.x, cl, fl, cu, fu, 'G');
  } else {
    if (l <= -1.0 && u <= 1.0) rc = touching(f, cl, cu, -1.0, 0, 1);
    if (!rc && l >= -1.0 && u >= 1.0) rc = touching(f, cl, cu, 1.0, 3, 1);
  }
  if (rc) return rc;
  // Over-estimation.
  if (-8.0 <= l && l <= -1.0 && -1.0 <= u && u <= 0.0) return touching(f, cl, cu, -1.0, 0, -1);
  if (0.0 <= l && l <= 1.0 && 1.0 <= u && u <= 8.0) return touching(f, cl, cu, 1.0, 3, -1);
  if (-8.0 <= l && l <= -1.0 && 0.0 <= u && u <= 1.0) {
    if ((rc = touching(f, cl, 0.0, -1.0, 0, -1))) return rc;
    return rlx_envelope(f, 0.0, cu, 0, 0);
  }
  if (-1.0 <= l && l <= 0.0 && 1.0 <= u && u <= 8.0) {
    if ((rc = touching(f, 0.0, cu, 1.0, 3, -1))) return rc;
    return rlx_envelope(f, cl, 0.0, 0, 0);
  }
  if (-8.0 <= l && l <= -1.0 && 1.0 <= u && u <= 8.0) {
    if ((rc = touching(f, -8.0, 0.0, -1.0, 0, -1))) return rc;
    return touching(f, 0.0, 8.0, 1.0, 3, -1);
  }
  return 0;
}

int normsinv_cuts(RlxFrame &f) {
  if (rlx_level(f.mode) == 3 || f.x < 0 || f.w < 0) return 0;
  InstructionList *il = f.model->pInstructList;
  double l = f.lo, u = f.hi;
  if (l < 0.0 && u < 0.0) {
    // x >= 0: no point of the range lies in the domain.
    const int rc = lin_emit(il->pRows, EP_PUSH_VAR, f.x);
    return rc ? rc : lin_add_function(il->pRows, 'G');
  }
  if (l < 0.0) l = 0.0;
  if (u > 1.0 && l > 1.0) {
    int rc = lin_emit(il->pRows, EP_PUSH_VAR, f.x);
    rc = rc ? rc : lin_emit(il->pRows, EP_PUSH_NUM, -6);
    rc = rc ? rc : lin_emit(il->pRows, EP_MINUS, 0);
    return rc ? rc : lin_add_function(il->pRows, 'L');
  }
  if (u > 1.0) u = 1.0;
  if (l >= 0.5) return rlx_envelope(f, l, u, 1, 1);
  if (u <= 0.5) return rlx_envelope(f, l, u, 1, 0);
  return touching(f, l, u, 0.5, 1, 0);
}

}  // namespace

int rlx2_normdens(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                  int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode,
                         RlxUnaryRules{nullptr, normdens_cuts, false});
}

int rlx2_normsinv(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                  int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode,
                         RlxUnaryRules{nullptr, normsinv_cuts, false});
}
