// The search's test of whether its answer is good enough (relative and absolute gap,
// approximate-optimality time, sub-MIP stop, objective threshold, time since the last
// incumbent), and the violation of a relaxation point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/tree/tree.h"
#include "mip/mip_pending.h"
#include "model/model.h"
#include "nlp/nlp_eval.h"

namespace {

double elapsed(const BnbContext *ctx) {
  return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
}

bool has_value(int st) { return st == 3 || st == 4 || st == 5; }

// |V - sB| / max(|V|, |B|, 1), or 0 when the bound B reaches sV (strictly with strict).
double gap_of(double V, double B, double s, bool strict) {
  // V is in the model's own sense while B is in minimization sense, so s converts between them.
  // With s = -1, V = 50 and B = -52, the bound is short of -50 and the gap is 2/52, about 0.038.
  if (strict ? B > s * V : B >= s * V) return 0.0;
  return std::fabs(V - s * B) / std::max({std::fabs(V), std::fabs(B), 1.0});
}

}  // namespace

double bnb_stop_rel_tolerance(const BnbContext *ctx, double rel) {
  // Without a point of its own the search has only a cutoff to compare with, so a loose tolerance
  // such as 0.05 is cut to 1e-6.
  return has_value(ctx->bnb_status) ? rel : std::min(rel, 1e-6);
}

// Returns 0 to go on, 1 when the gap suffices, 2 for the gap-time or threshold stop, 3 when no new
// incumbent came in time. *timeToStop stays -1 unless the approximate-optimality clock applies.
int bnb_current_gap(BnbContext *ctx, double *gap, double *timeToStop) {
  *timeToStop = -1.0;
  const int U = ctx->use_cutoff, M = ctx->parent_gap_ref;
  const double s = ctx->lpdata.objSign;
  if ((!has_value(ctx->bnb_status) && U != 2) || M == 1) {
    *gap = 1e30;
    return 0;
  }
  double E = ctx->best_bound;
  // Bounds are in minimization sense, so the larger of the own and the parent's bound is the
  // tighter one.
  if (ctx->submip_mode == 1) E = ctx->parent_bound;
  else if (ctx->submip_mode >= 2) E = std::max(ctx->best_bound, ctx->parent_bound);
  double P;
  if (has_value(ctx->bnb_status)) {
    P = ctx->incumbent_obj;
    // The better of incumbent and cutoff, chosen in minimization sense and turned back: s = -1
    // with 50 and 55 gives 55.
    if (U != 0) P = s * std::min(s * ctx->incumbent_obj, s * ctx->cutoff_value);
  } else {
    P = ctx->cutoff_value;
  }
  const double Q = M < 2 ? P : ctx->parent_incumbent;
  const double gapBest = gap_of(P, ctx->best_bound, s, false);
  const double gapEff = gap_of(Q, E, s, true);
  *gap = gapEff;

  // The optimality test, with the working model's tolerances as they stand now.
  double r = ctx->rel_opt_tol, a = ctx->abs_opt_tol;
  (void)KXgetModelDouParameter(ctx->work_model, KX_DPARAM_MIP_RELOPTTOL, &r);
  (void)KXgetModelDouParameter(ctx->work_model, KX_DPARAM_MIP_ABSOPTTOL, &a);
  r = bnb_stop_rel_tolerance(ctx, r);
  bool optimal = false;
  if (ctx->bnb_status == 3 || U != 0) {
    double Q2;
    if (M >= 2) Q2 = ctx->parent_incumbent;
    else if (has_value(ctx->bnb_status)) Q2 = ctx->incumbent_obj;
    else Q2 = s * 1e30;
    const double gapEff2 = gap_of(Q2, E, s, false);
    // The first comparison admits equality, so a zero tolerance still accepts a gap closed to
    // exactly 0.
    optimal = r >= gapEff2 || r > gapBest ||
              (a > 0.0 && ctx->bnb_status == 3 && ctx->incumbent_obj < 1e30 &&
               a > std::fabs(E - s * ctx->incumbent_obj));
  }
  if (ctx->aopt_time_limit < 0.0 && ctx->gap_time_limit < 0.0) return optimal ? 1 : 0;
  if (ctx->aopt_time_limit > -1.0 && ctx->per_opt_tol > gapEff) {
    const double rem = ctx->aopt_time_limit - elapsed(ctx);
    if (rem <= 0.0) {
      *timeToStop = 0.0;
      return 1;
    }
    *timeToStop = rem;
  }
  if (optimal) return 1;
  if (ctx->gap_time_limit >= 0.0 && ctx->aopt_aux > gapBest &&
      (ctx->open_nodes > 500 || (3.0 * r > ctx->aopt_aux && ctx->open_nodes > 50))) {
    // On a nonconvex model an incumbent clearly below the bound contradicts it, and gap_of reports
    // 0 there, so that gap must not trigger the time stop.
    const bool doubtful = ctx->lpdata.nonlinearMarked && ctx->lpdata.convex == 0 &&
                          ctx->incumbent_val <=
                              ctx->best_bound - (std::fabs(ctx->best_bound) + 1.0) * 1e-4;
    if (!doubtful && ctx->gap_time_limit - elapsed(ctx) <= 0.0) return 2;
  }
  if (ctx->obj_threshold > -1e30 && ctx->bnb_status == 3 &&
      ctx->obj_threshold >= s * ctx->incumbent_obj)
    return 2;
  if (ctx->lsol_time_limit >= 0.0 && ctx->incumbentTimeSet >= 1 &&
      tim_to_seconds(tim_diff(tim_now(), ctx->lastIncumbentTime)) >= ctx->lsol_time_limit)
    return 3;
  return 0;
}

// A point whose rows cannot be evaluated counts as violated (*viol = 1e30, result 0),
// never as clean; a scratch that cannot be allocated gives -1.
int bnb_point_violation(BnbContext *ctx, const double *x, double *viol, int) {
  *viol = 0.0;
  const BbLpData &lp = ctx->lpdata;
  const KXmodel w = ctx->work_model;
  // Either branch below may fill the residuals, one by LP rows and one by model rows, so the
  // buffer covers the larger count.
  const int nRows = std::max(lp.nRows, w->nCons);
  std::vector<double> r;
  try {
    r.assign(static_cast<size_t>(nRows) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  double bv = 0.0;
  if (!lp.lower.empty())
    for (int j = 0; j < lp.nCols; ++j) {
      if (x[j] < lp.lower[j]) bv = std::max(bv, lp.lower[j] - x[j]);
      else if (x[j] > lp.upper[j]) bv = std::max(bv, x[j] - lp.upper[j]);
    }
  if (ctx->lastCutDepth != 0 && !lp.colMatrix.empty() && !lp.nonlinearMarked && ctx->row_rhs) {
    for (int i = 0; i < lp.nRows; ++i) r[i] = ctx->row_rhs[i];
    for (int j = 0; j < lp.nCols; ++j) {
      if (x[j] == 0.0) continue;
      for (const BbEntry &e : lp.colMatrix[j])
        if (e.index < lp.nRows) r[e.index] -= e.value * x[j];
    }
  } else {
    int failures = 0;
    if (nlp_constraint_values(w, x, r.data(), &failures, 0, 0) != 0 || failures > 0) {
      *viol = 1e30;
      return 0;
    }
    // The evaluated residuals use the model's right-hand sides; adding the difference moves them
    // to the current ones. A residual of 2 at 10 becomes -1 at 7.
    if (ctx->lastCutDepth != 0 && ctx->row_rhs)
      for (int i = 0; i < lp.nRows && i < w->nCons; ++i)
        if (ctx->row_rhs[i] != w->padB[i]) r[i] += ctx->row_rhs[i] - w->padB[i];
  }
  *viol = std::max(bv, mpre_max_row_violation(r.data(), &ctx->lpdata, 1));
  return 1;
}
