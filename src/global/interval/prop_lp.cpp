// Propagation of a box over the linear entries of the operation model's rows and the
// objective cut-off: the iteration of the atomic-model propagation without backward
// steps and integer rounding, on the box's own arrays, with the coefficients the caller
// hands in.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/box_pool.h"
#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/callback.h"

namespace {

// Tightens a box from the objective cut-off and the rows' linear entries until no column changes
// noticeably or 101 iterations have run. Each iteration tests the objective's interval, narrows
// columns from the objective and then from marked rows, and pulls the point back into the box. The
// result is compared with the previous box in the instruction list, which marks what to revisit,
// and only then copied there; copying first would hide every change. Infeasibility is reported
// through the flag with status 0, so callers must look at both.
int prop_lp(KXmodel M, KXmodel P, GopBox *box, const double *cost, const double *values, double sense,
            double z, int *inf, double minwidth, TimeStamp start, int extended) {
  PropCtx c;
  if (const int rc = prop_ctx_init(c, M, box->lower, box->upper, box->point, values, false, false)) return rc;
  NlpVarData *v = M->pInstructList->pVars;
  c.n = std::min(c.n, box->nvars);
  c.ncols = std::min(c.ncols, c.n);
  double feastol = 1e-7;
  (void)KXgetModelDouParameter(M, KX_DPARAM_SOLVER_FEASTOL, &feastol);
  // Everything starts marked, so the first iteration visits all columns and rows.
  std::vector<char> colMark(static_cast<size_t>(c.n), 1), rowMark(static_cast<size_t>(c.m), 1);
  // The tolerance keeps values equal to the incumbent. Sense -1 negates the incumbent first, so z
  // = -50 gives a cut-off just below 50.
  const double cutoff = sense == 1.0 ? sense * z + c.flttol : sense * z - c.flttol;
  double flo = 0.0, fhi = 0.0;
  int erc = prop_eval_objective(c, &flo, &fhi);
  if (erc == 3) return *inf = 1, 0;
  // An evaluator code other than 0 and 3 only switches off the interval tests; objSweep then keeps
  // its last value, true at the start.
  bool objOk = erc == 0, objSweep = true, changed = true;
  KXmodel pm = prop_poll_model(P);
  const double ptl = P && P->pdTimeLimit ? *P->pdTimeLimit : -1.0;
  for (int iter = 0;;) {
    if (objOk) {
      if (sense == 1.0) {
        if (flo > cutoff) return *inf = 1, 0;
        // When even the largest value meets the cut-off, the objective cannot narrow a column and
        // its sweep is skipped.
        objSweep = fhi > cutoff;
      } else if (sense == -1.0) {
        if (cutoff > fhi) return *inf = 1, 0;
        objSweep = cutoff > flo;
      } else {
        objSweep = false;
      }
    }
    if (objSweep && changed && cost) {
      for (int j = 0; j < c.ncols; ++j) {
        // A column that is also nonlinear in the objective is left out because its cost alone does
        // not describe its effect. The negated comparison rejects a NaN cost too.
        if (!colMark[j] || !(std::fabs(cost[j]) > c.eps) || c.nlObj[j] || c.upper[j] - c.lower[j] < minwidth)
          continue;
        // Only a stop request counts here; the time limit is the caller's to act on.
        if (pm && env_callback_dispatch(pm, start, ptl, KX_LOC_GOP, 0) < 0) return KXERR_USER_INTERRUPT;
        const int rc = prop_narrow_from_objective(c, j, cost[j], sense, cutoff, false);
        if (rc == 3) return *inf = 1, 0;
      }
    }
    // Narrowed bounds go straight into the box, so later columns in this sweep already use them.
    for (int j = 0; j < c.ncols; ++j) {
      if (c.upper[j] - c.lower[j] < minwidth) continue;
      for (int e = c.begin(j); e < c.end(j); ++e) {
        const int i = c.rowIdx[e];
        if (i < 0 || i >= c.m || !rowMark[i]) continue;
        const double a = c.linear(e);
        // linear() returns 0 for a nonlinear occurrence, so the eps test drops those entries as
        // well.
        if (!(std::fabs(a) > c.eps) || (c.rows->panMark && (c.rows->panMark[i] & 0x40))) continue;
        if (const int rc = prop_poll_stop(P, start)) return rc;
        if (prop_narrow_from_row(c, j, i, a, feastol, false) == 3) return *inf = 1, 0;
      }
    }
    // For this point type the box is widened to hold the point: a range [0, 5] with point 7
    // becomes [0, 7].
    if (box->boxpttyp[0] == 4) {
      for (int j = 0; j < c.n; ++j) {
        if (box->point[j] > c.upper[j]) c.upper[j] = box->point[j];
        else c.lower[j] = std::min(c.lower[j], box->point[j]);
      }
    }
    if (const int rc = gop_pull_point_into_box(box)) return rc;
    // Change test against the previous iteration's box, kept in the model's record.
    std::fill(colMark.begin(), colMark.end(), 0);
    std::fill(rowMark.begin(), rowMark.end(), 0);
    changed = false;
    for (int j = 0; j < c.ncols; ++j) {
      const double pl = v->padLower[j], pu = v->padUpper[j];
      const double w = c.upper[j] - c.lower[j], w0 = pu - pl;
      if (!(w > minwidth)) continue;
      // With the default ratio 0.9999, a width going from 10 to 9.99 counts as a change, and one
      // going to 9.9995 does not.
      bool mark = w0 > 0 && w / w0 < c.ratio;
      if (!mark && extended) {
        // Wide ranges hide real moves from the ratio test: [1, 1e8] becoming [4, 1e8] passes
        // unnoticed. Extended mode therefore also looks at each end's own move, for ends below a
        // tenth of bndlim, and at ends that left zero.
        const double lim = 0.1 * c.bndlim;
        mark = (std::fabs(c.lower[j]) < lim && std::fabs(c.lower[j] - pl) > minwidth) ||
               (pl == 0.0 && c.lower[j] != pl) ||
               (std::fabs(c.upper[j]) < lim && std::fabs(c.upper[j] - pu) > minwidth) ||
               (pu == 0.0 && c.upper[j] != pu);
      }
      if (!mark) continue;
      colMark[j] = 1;
      changed = true;
      for (int e = c.begin(j); e < c.end(j); ++e)
        if (c.rowIdx[e] >= 0 && c.rowIdx[e] < c.m) rowMark[c.rowIdx[e]] = 1;
    }
    for (int j = 0; j < c.n; ++j) {
      v->padLower[j] = c.lower[j];
      v->padUpper[j] = c.upper[j];
      v->padStart[j] = c.x[j];
    }
    if (pm && env_callback_dispatch(pm, start, -1.0, KX_LOC_GOP, 0) < 0) return KXERR_USER_INTERRUPT;
    ++iter;
    if (!changed || iter >= 101) break;
    erc = prop_eval_objective(c, &flo, &fhi);
    if (erc == 3) return *inf = 1, 0;
    objOk = erc == 0;
  }
  // Early returns skip this copy, so the model's own bounds stay as they were although the box may
  // already be narrowed.
  for (int j = 0; j < c.ncols; ++j) {
    if (M->padL) M->padL[j] = c.lower[j];
    if (M->padU) M->padU[j] = c.upper[j];
    if (M->padVarStartPoint) M->padVarStartPoint[j] = c.x[j];
  }
  return 0;
}

}  // namespace

int ia_cons_prop_lp(KXmodel M, KXmodel P, GopBox *box, const double *c, const double *values, double sense,
                    const double *incumbent, int *infeasible, double minwidth, TimeStamp start, int extended) {
  // The cost and coefficient arrays may be null: without costs the objective sweep is skipped, and
  // without coefficients the model's own are used.
  if (!M || !box || !incumbent || !infeasible) return KXERR_ILLEGAL_NULL_POINTER;
  *infeasible = 0;
  try {
    return prop_lp(M, P, box, c, values, sense, *incumbent, infeasible, minwidth, start, extended);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
