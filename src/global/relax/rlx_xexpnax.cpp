// Relaxation of XEXPNAX(a, x) = x·exp(-a/x), the perspective of exp(-a): jointly convex
// for x > 0 and concave for x < 0.  One fixed operand gives the envelope in the other;
// two columns give gradient planes at the current point and at the corners of the box,
// and the corner planes on the other side.  A range of x around 0 adds no rows.
#include <cmath>

#include "global/relax/rlx_app.h"
#include "global/relax/rlx_planes.h"
#include "nlp/reform/cuts.h"

namespace {

int skip11(int rc) { return rc == 11 ? 0 : rc; }

// The application's value at the current point; false when the evaluation fails.
bool value_here(RlxApp &a, double *f) {
  const NlpVarData *v = a.m->pInstructList->pVars;
  return KXexecuteInstruct(a.m, 1, a.set, -1, -1, a.first, a.end, v->padStart, nullptr, nullptr,
                           f, nullptr, nullptr, nullptr) == 0 &&
         std::isfinite(*f);
}

int xexpnax_rows(RlxApp &a, const RlxOperand &u, const RlxOperand &x) {
  const RlxTols t = rlx_tols(a.m);
  const double lx = x.isConst ? x.value : x.lo, ux = x.isConst ? x.value : x.hi;
  if (lx < 0.0 && 0.0 < ux) return 0;
  const int conv = lx >= 0.0 ? 1 : 0;
  if (!u.isConst && x.isConst)
    return skip11(lin_add_envelope_cuts(a.m, a.w, a.set, t.box, u.col, u.lo, u.hi, a.first, a.end,
                                        1, conv, 1));
  if (u.isConst)
    return skip11(lin_add_envelope_cuts(a.m, a.w, a.set, t.box, x.col, x.lo, x.hi, a.first, a.end,
                                        1, conv, 1));
  NlpVarData *v = a.m->pInstructList->pVars;
  double *pt = v->padStart;
  const int cols[2] = {u.col, x.col};
  const double lo[2] = {u.lo, x.lo}, up[2] = {u.hi, x.hi};
  int rc = skip11(lin_add_multivar_tangent_row(a.m, a.set, a.first, a.end, pt, a.w, 2, cols, lo,
                                               up, conv));
  if (rc) return rc;
  const double keptU = pt[u.col], keptX = pt[x.col];
  const double ca[4] = {u.lo, u.lo, u.hi, u.hi}, cx[4] = {x.lo, x.hi, x.lo, x.hi};
  double F[4] = {0, 0, 0, 0};
  bool all = true;
  for (int k = 0; k < 4 && !rc; ++k) {
    pt[u.col] = ca[k];
    pt[x.col] = cx[k];
    rc = skip11(lin_add_multivar_tangent_row(a.m, a.set, a.first, a.end, pt, a.w, 2, cols, lo, up,
                                             conv));
    if (!value_here(a, &F[k])) all = false;
  }
  pt[u.col] = keptU;
  pt[x.col] = keptX;
  if (rc) return rc;
  if (!all) return 0;
  // The corner planes bound the operator by its values at the corners, which holds
  // only where it is continuous up to them.  At x = 0 it is 0, but x·exp(-a/x) grows
  // without bound as x goes to 0 from above with a < 0 (falls without bound from
  // below with a > 0): such a box has no plane on that side.
  if ((conv && lx <= 0.0 && u.lo < 0.0) || (!conv && ux >= 0.0 && u.hi > 0.0)) return 0;
  return rlx_corner_planes(a.m, u.lo, u.hi, x.lo, x.hi, F, a.w, u.col, x.col, conv ? 'L' : 'G');
}

}  // namespace

int rlx2_xexpnax(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  if (mode == 0) {
    rlx_app_keep(a, 1);
    return 0;
  }
  RlxOperand u, x;
  int count = 2;
  int rc = rlx_app_fold(a, 0, u, &count);
  rc = rc ? rc : rlx_app_fold(a, 1, x, &count);
  if (rc) return rlx_app_fail(a, rc, count);
  if (u.isConst && x.isConst) {
    rlx_app_keep(a, 0);
    return 0;
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, count);
  if (!a.found && (rc = rlx_app_make(a, 'C', 1, false))) return rlx_app_fail(a, rc, count);
  if (mode == 1) {
    if (!a.found && !a.isNumber) rc = rlx_app_define(a);
  } else if (rlx_level(mode) != 3 && !a.isNumber) {
    rc = xexpnax_rows(a, u, x);
  }
  if (rc) return rlx_app_fail(a, rc, count);
  rlx_app_finish(a);
  return 0;
}
