// Boxes around points and boxes loaded into derived models: a box built around a
// model's solution, a box from the model's own bounds, a box put into a model (bounds,
// integer rounding, start point, column types), the bound test of a point and the
// rigorous range of the objective at a point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/gop.h"
#include "global/relax/tgc.h"
#include "global/interval/interval.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"

namespace {

// Rounds to the nearest integer, with exact halves going towards zero: 2.7 gives 3, -2.7 gives -3
// and 2.5 gives 2. A fraction smaller than ft is dropped.
double round_fixed(double p, double ft) {
  const double i = std::trunc(p), f = p - i;
  if (std::fabs(f) < ft) {
    if (p > 0) return std::trunc(p + ft);
    if (p < 0) return std::trunc(p - ft);
    return 0.0;
  }
  if (std::fabs(f) > 0.5) return p > 0 ? i + 1 : i - 1;
  return i;
}

}  // namespace

// Each column first gets a point p, then an interval chosen by kind, and last a check that p lies
// inside it. Kinds 2 and 3 start from the interval already in the box, so the caller must have
// filled it; the other kinds handled here replace it.
int gop_box_around_point(KXmodel model, GopBox *box, int useMip, double w, int kind) {
  if (!model || !box) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel S = kind == 6 && model->gop_top_model ? model->gop_top_model : model;
  const NlpVarData *sv = S->pInstructList ? S->pInstructList->pVars : nullptr;
  const NlpVarData *mv = model->pInstructList ? model->pInstructList->pVars : nullptr;
  const double ft = S->pGopOptions ? S->pGopOptions->dFltTol : 1e-10;
  // Without an instruction list n is 0, and only the point type is reset.
  const int n = std::min({sv ? sv->nCount : 0, box->nvars, S->nVars});
  for (int j = 0; j < n; ++j) {
    const double l = S->padL[j], u = S->padU[j];
    // The midpoint is the fallback. A solution value replaces it, for kinds 4 to 6 the given
    // model's start point replaces that, and a fixed column overrides them all.
    double p = 0.5 * (l + u);
    if (useMip == 1 && S->pMipSolution && S->pMipSolution->padX && j < S->pMipSolution->nXLen)
      p = S->pMipSolution->padX[j];
    else if (useMip != 1 && S->pSolution && S->pSolution->padX && j < S->pSolution->nVarsCap)
      p = S->pSolution->padX[j];
    if ((kind == 4 || kind == 5 || kind == 6) && model->padVarStartPoint && j < model->nVars)
      p = model->padVarStartPoint[j];
    if (l == u) p = l;
    double &lo = box->lower[j], &up = box->upper[j];
    const char stype = S->pachVarTypes ? S->pachVarTypes[j] : 'C';
    // Kind 6 takes the root model's column kinds with its bounds: a box of the search
    // that fixed an integer column left it continuous in the model given, and widened
    // to the root range it would no longer be integer.
    const NlpVarData *tv = kind == 6 ? sv : mv;
    const char itype = tv && j < tv->nCount ? tv->pachType[j] : 'C';
    // An integer column of a MIP point is fixed at its rounded value whatever the kind, so the
    // switch below does not see it.
    if (useMip == 1 && stype != 'C') {
      p = round_fixed(p, ft);
      lo = up = p;
    } else {
      // The half-width is relative for large values and absolute for small ones: with w = 0.01, p
      // = 500 gives 5 and p = 0.2 gives 0.01.
      const double h = std::max(w, std::fabs(p) * w);
      switch (kind) {
        case 0: lo = l; up = u; break;
        case 1:
        case 4:
          if (l <= p && p <= u) {
            lo = std::max(l, std::min(p - std::fabs(p) * w, p - w));
            up = std::min(u, std::max(p + w, p + std::fabs(p) * w));
          } else {
            // A point outside the model's bounds gets an uncut interval. For kind 1 the
            // intersection below may still cut it back to the bounds; for kind 4 it stays as it
            // is.
            lo = p - h;
            up = p + h;
          }
          break;
        case 2: break;
        case 3:
          if (useMip == 1 && itype != 'C') p = gop_round_nearest(p);
          // A point outside the current interval leaves that interval unchanged, and p is moved to
          // its middle below.
          if (lo <= p && p <= up) {
            lo = std::max(lo, p - h);
            up = std::min(up, p + h);
          }
          break;
        case 5:
        case 6:
          if (itype == 'C') {
            lo = l;
            up = u;
          } else {
            p = gop_round_nearest(p);
            lo = up = p;
          }
          break;
        default: break;
      }
    }
    if (kind == 0 || kind == 1) {
      double a = lo, b = up;
      if (ia_intersect(lo, up, l, u, &a, &b) == 0) {
        lo = a;
        up = b;
      }
    }
    if (p < lo || p > up) p = 0.5 * (lo + up);
    box->point[j] = p;
  }
  box->boxpttyp[0] = 0;
  return 0;
}

// Bounds come from the instruction list's variable data, not from the model's own bound arrays.
// Columns without a start value get the midpoint.
int gop_box_from_model_vars(KXmodel model, GopBox *box) {
  const NlpVarData *v = model && model->pInstructList ? model->pInstructList->pVars : nullptr;
  if (!v || !box) return KXERR_ILLEGAL_NULL_POINTER;
  for (int j = 0; j < std::min(box->nvars, v->nCount); ++j) {
    box->lower[j] = v->padLower[j];
    box->upper[j] = v->padUpper[j];
    box->point[j] = v->padStart ? v->padStart[j] : 0.5 * (v->padLower[j] + v->padUpper[j]);
  }
  box->boxpttyp[0] = 0;
  return 0;
}

namespace {

// Writes only bounds that differ, and skips columns of the instruction list that lie beyond the
// model's own. The upper bound is not tried once the lower one has failed.
int set_bounds(KXmodel m, int j, double lo, double up) {
  int rc = 0;
  if (j < m->nVars && m->padL[j] != lo) rc = KXmodifyLowerBounds(m, 1, &j, &lo);
  if (!rc && j < m->nVars && m->padU[j] != up) rc = KXmodifyUpperBounds(m, 1, &j, &up);
  return rc;
}

int set_type(KXmodel m, int j, char type) {
  if (j >= m->nVars || !m->pachVarTypes || m->pachVarTypes[j] == type) return 0;
  return KXmodifyVariableType(m, 1, &j, &type);
}

}  // namespace

int gop_load_box(KXmodel model, GopBox *box, const char *types, int intCount, int roundMode) {
  NlpVarData *v = model && model->pInstructList ? model->pInstructList->pVars : nullptr;
  if (!v || !box) return KXERR_ILLEGAL_NULL_POINTER;
  // A negative intCount keeps the present count, while 0 makes the loop treat every column as
  // continuous.
  if (intCount >= 0) v->nIntCount = intCount;
  const int n = std::min(v->nCount, box->nvars);
  int rc = 0;
  for (int j = 0; j < n && !rc; ++j) {
    const char type = types ? types[j] : v->pachType[j];
    double lo = box->lower[j], up = box->upper[j], p = box->point[j];
    // The count is read anew for each column because fixing an integer column below may lower it.
    // On this path the bounds and point are copied without rounding, and the types stay as they
    // are.
    if (v->nIntCount == 0 || type == 'C') {
      v->padLower[j] = lo;
      v->padUpper[j] = up;
      if (v->padStart) v->padStart[j] = p;
      rc = set_bounds(model, j, lo, up);
      if (model->padVarStartPoint && j < model->nVars) model->padVarStartPoint[j] = p;
      continue;
    }
    if (roundMode != 0) {
      // Rounds inwards but forgives noise: a lower bound of 2.0000001 has ceiling 3, which is
      // almost 1 away, so 2 is used. If no integer remains, as for [2.3, 2.7], the bounds are left
      // unrounded.
      double a = std::ceil(lo), b = std::floor(up);
      if (a - lo > 1 - 1e-6) a -= 1;
      if (up - b > 1 - 1e-6) b += 1;
      if (a <= b) {
        lo = a;
        up = b;
      }
    }
    if (lo <= p && p <= up) {
    } else if (p < lo && p > lo - 1e-10) {
      p = lo;
    } else if (p > up && p < up + 1e-10) {
      p = up;
    } else {
      // A point clearly outside is replaced: [2, 7] gives 4, and [0, 1] gives 1 because a tie goes
      // to the upper bound. The point type then steps down from 4 to 3 or from 2 to 1, since the
      // point is no longer the one it described.
      const double mid = 0.5 * (lo + up);
      if (up - lo <= 1) p = (up - mid > mid - lo) ? lo : up;
      else p = std::trunc(mid);
      if (box->boxpttyp[0] == 4) box->boxpttyp[0] = 3;
      else if (box->boxpttyp[0] == 2) box->boxpttyp[0] = 1;
    }
    // The rounded bounds and moved point go back into the caller's box as well, so box and model
    // agree.
    box->lower[j] = lo;
    box->upper[j] = up;
    box->point[j] = p;
    v->padLower[j] = lo;
    v->padUpper[j] = up;
    if (v->padStart) v->padStart[j] = p;
    rc = set_bounds(model, j, lo, up);
    if (model->padVarStartPoint && j < model->nVars) model->padVarStartPoint[j] = p;
    if (rc) break;
    if (lo == up) {
      // Mode 2 keeps the integer count and turns only 'B' into 'C'. The other modes make every
      // fixed column continuous and take it off the count.
      if (roundMode == 2) {
        if (v->pachType[j] == 'B') {
          v->pachType[j] = 'C';
          if (j < model->nVars && model->pachVarTypes && model->pachVarTypes[j] == 'B')
            rc = set_type(model, j, 'C');
        }
      } else {
        if (v->pachType[j] != 'C' && v->nIntCount > 0) v->nIntCount -= 1;
        v->pachType[j] = 'C';
        rc = set_type(model, j, 'C');
      }
    } else {
      v->pachType[j] = type;
      char mt = type;
      // Tests the bounds set_bounds has just written. The instruction list keeps 'B' even where
      // the model is given 'C'.
      if (type == 'B' && j < model->nVars && !(model->padL[j] == 0.0 && model->padU[j] == 1.0))
        mt = 'C';
      rc = set_type(model, j, mt);
    }
  }
  // A relaxation model brings back the recorded cuts the box listed: they are added
  // again by the next cut pass, every other recorded cut has no row.
  if (!rc && model->relax_atomic_mark && box->list_len)
    tgc_mark_listed_pending(model, box->list, box->list_len[0]);
  return rc;
}

int gop_point_in_bounds(KXmodel model, int n, const double *x, int *bad) {
  if (bad) *bad = -1;
  // With no model or no point there is nothing to violate, so the answer is 1.
  if (!model || !x) return 1;
  const int m = std::min(model->nVars, n);
  for (int j = 0; j < m; ++j)
    if (x[j] > model->padU[j] || x[j] < model->padL[j]) {
      if (bad) *bad = j;
      return 0;
    }
  return 1;
}

// Starts from a zero-width interval at the point and widens it until each row could hold somewhere
// in it, then returns the objective's range there. If the range grows too wide first, the last
// accepted range is returned.
int gop_eval_objective_range(KXmodel model, double *upper, double *lower, int source, int widen) {
  if (!model || !model->pInstructList || !model->pInstructList->pVars) return KXERR_ILLEGAL_NULL_POINTER;
  const NlpVarData *vars = model->pInstructList->pVars;
  const CodeBlock *rows = model->pInstructList->pRows;
  const GopOptions *o = model->pGopOptions;
  const double opt = o ? o->dOptTol : 1e-6, ft = o ? o->dFltTol : 1e-10;
  const int mode = o ? o->nOptChkMd : 2;
  const int n = vars->nCount;
  std::vector<double> lo, hi;
  try {
    lo.assign(vars->padStart, vars->padStart + n);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  const double *x = nullptr;
  int len = 0;
  if (source == 2 && model->pGopSolution) { x = model->pGopSolution->padX; len = model->pGopSolution->nXLen; }
  else if (source == 1 && model->pMipSolution) { x = model->pMipSolution->padX; len = model->pMipSolution->nXLen; }
  else if (source != 1 && source != 2 && model->pSolution) { x = model->pSolution->padX; len = model->pSolution->nVarsCap; }
  // Entries beyond the solution's length keep their start values, as do all entries when the
  // chosen solution is absent.
  for (int j = 0; j < std::min(n, len) && x; ++j) lo[j] = x[j];
  hi = lo;
  double v = 0.0;
  int rc = KXexecuteInstruct(model, 1, 0, 0, 0, 0, 0, lo.data(), nullptr, nullptr, &v, nullptr,
                             nullptr, nullptr);
  if (rc) return rc;
  double acceptLo = v, acceptHi = v;
  bool done = !widen;
  // With ft = 1e-10 this starts at 1e-11 and is multiplied by 10 before each widening, so the
  // first one moves a value of 50 by 5e-9. Values up to 1 in magnitude move by at least ft.
  double d = ft * 0.1;
  for (int round = 0; round < 6 && !done; ++round) {
    double a = 0.0, b = 0.0, val = 0.0;
    rc = KXexecuteInstruct(model, 3, 0, 0, 0, 0, 0, lo.data(), lo.data(), hi.data(), &val, nullptr,
                           &a, &b);
    if (rc) return rc;
    // acceptLo and acceptHi still hold the previous round's range here, or the plain objective
    // value in the first round.
    if (std::fabs(gop_reldiff(mode, a, b, ft)) > opt * 0.1) {
      if (upper) *upper = acceptHi;
      if (lower) *lower = acceptLo;
      return 0;
    }
    acceptLo = a;
    acceptHi = b;
    bool met = true;
    for (int i = 0; rows && i < rows->nFuncs && met; ++i) {
      double ra = 0.0, rb = 0.0, rv = 0.0;
      if (KXexecuteInstruct(model, 3, 1, i, 0, 0, 0, lo.data(), lo.data(), hi.data(), &rv, nullptr,
                            &ra, &rb)) {
        met = false;
        break;
      }
      const char t = rows->pachType[i];
      // An equality row can hold if its range contains 0, an 'L' row if the range reaches down to
      // 0 and a 'G' row if it reaches up to 0. A row that fails to evaluate counts as not met and
      // leads to another widening.
      if (t == 'E') met = ra <= 0 && rb >= 0;
      else if (t == 'L') met = ra <= 0;
      else if (t == 'G') met = rb >= 0;
    }
    if (met) break;
    d *= 10.0;
    for (int j = 0; j < n; ++j) {
      const double ml = std::fabs(lo[j]), mh = std::fabs(hi[j]);
      lo[j] -= ml > 1 ? d * ml : std::max(d * ml, ft);
      hi[j] += mh > 1 ? d * mh : std::max(d * mh, ft);
    }
  }
  // Reached when the rows are met, when no widening was asked for, or after six rounds; the last
  // widening has not been evaluated until now.
  double a = 0.0, b = 0.0, val = 0.0;
  rc = KXexecuteInstruct(model, 3, 0, 0, 0, 0, 0, lo.data(), lo.data(), hi.data(), &val, nullptr,
                         &a, &b);
  if (upper) *upper = b;
  if (lower) *lower = a;
  return rc;
}
