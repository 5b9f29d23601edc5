// Column reductions of the simple pass group: crossed bounds, empty columns fixed at
// the bound their cost prefers, implied-free column singletons of an equality row
// (substituted out together with their row, or through a doubleton row onto its other
// column), nonlinear equality rows relaxed by a column singleton that the objective
// pushes, and columns whose bounds have met.
#include <cmath>

#include "presolve/pass_col_reduce.h"
#include "env/options/lp_options.h"

namespace {

bool eligible(const LpPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && !(ctx->work->colFlags[j] & BB_ROW_NONLINEAR) &&
         !(ctx->isInt && ctx->isInt[j]);
}

// Whether row r (an equality holding column j with coefficient a) implies j's bounds.
// The rest of the row keeps a x_j within [maxResidual', minResidual'] when the sides
// are complete.  A bound beyond +-1e28 counts as implied only when it is no bound at
// all; an implied bound beyond 1e8 in magnitude only when the column's own bound is
// farther out by a factor of 1e8.
void implied_bounds(LpPresolveCtx *ctx, int j, int r, double a, bool *impL, bool *impU) {
  BbLpData *w = ctx->work;
  if (w->rowFlags[r] & BB_ROW_INEXACT) prop_activity_reset_row(w, r, ctx->rhs.data(), ctx->colCount);
  const double L = ctx->lb[j], U = ctx->ub[j];
  const BbRowRest rest = prop_row_activity_remove(w, r, a, L, U);
  if (L <= -BB_ACT_INF) {
    *impL = L <= -BB_INF;
  } else {
    const bool from = a > 0.0 ? rest.maxComplete : rest.minComplete;
    const double t = from ? (a > 0.0 ? rest.maxResidual : rest.minResidual) / a : -BB_INF;
    *impL = from && t >= L && (t >= -1e8 || t >= L / 1e8);
  }
  if (U >= BB_ACT_INF) {
    *impU = U >= BB_INF;
  } else {
    const bool from = a > 0.0 ? rest.minComplete : rest.maxComplete;
    const double t = from ? (a > 0.0 ? rest.minResidual : rest.maxResidual) / a : BB_INF;
    *impU = from && t <= U && (t <= 1e8 || t <= U / 1e8);
  }
}

// A nonlinear equality row holding the linear column singleton j (coefficient a) whose
// cost drives it towards a missing bound: the row holds with equality at an optimum
// anyway, so it becomes the inequality that the move of j would tighten.
bool relax_nonlinear_row(LpPresolveCtx *ctx, int j, int r, double a) {
  BbLpData *w = ctx->work;
  const double c = ctx->cost[j], sc = w->objSign * c;
  if (prop_row_type(w, r) != 'E' || !(std::fabs(c) > ctx->options->dAijZeroTol)) return false;
  char t = 0;
  if (sc >= 0.0 && ctx->lb[j] <= -BB_INF) t = a <= 0.0 ? 'L' : 'G';
  else if (sc < 0.0 && ctx->ub[j] >= BB_INF) t = a <= 0.0 ? 'G' : 'L';
  if (!t) return false;
  prop_set_row_type(w, r, t);
  w->termCount[r] += 1;
  w->rowFlags[r] |= BB_ROW_INEXACT;
  return true;
}

}  // namespace

// Whether substituting column j out through row r would move its cost onto a column
// with nonlinear terms of an objective that the evaluation adapter values.  The reduced
// model takes that objective's partials from the full model's function at the expanded
// point, which sees no cost moved onto the column: the reduced gradient would miss the
// substituted column's share and the solve would stop away from the optimum.
bool pre_cost_onto_nonlinear_objective(const LpPresolveCtx *ctx, int j, int r) {
  const BbLpData *w = ctx->work;
  if (w->nQuadTerms > 0 || w->nonlinearObjTerms == 0 || ctx->cost[j] == 0.0) return false;
  for (const BbEntry &e : w->rowMatrix[r])
    if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0 &&
        (w->colFlags[e.index] & BB_ROW_NONLINEAR))
      return true;
  return false;
}

// Column j appears only in equality row r (coefficient a) and the row implies its
// bounds: j is computed from the row in postsolve, the row goes, and j's cost moves
// onto the other columns of the row (c_q -= c_j a_q / a).  The duals follow from
// y_r = c_j / a with j basic and the row's slack nonbasic.
int pre_substitute_col_singleton(LpPresolveCtx *ctx, PresolveRecord *record,
                                 PresolveCounts *counts, int j, int r, double a) {
  BbLpData *w = ctx->work;
  if (!pre_push_col_from_row(ctx, record, r, j, -1)) return PRE_R_NOMEM;
  const double y = -ctx->cost[j] / a;
  for (const BbEntry &e : w->rowMatrix[r])
    if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0)
    {
      ctx->cost[e.index] += e.value * y;
      pre_cost_share_moved(ctx, e.index, j, e.value / a);
    }
  if (!pre_remove_row_lp(r, ctx, record, counts, 1)) return PRE_R_NOMEM;
  counts->cols -= 1;
  ctx->colCount[j] = -1;
  w->objConstant -= ctx->rhs[r] * y;
  return PRE_R_REMOVED;
}

int pre_column_reductions(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                          int first, bool *boundsMoved) {
  BbLpData *w = ctx->work;
  const double tol = ctx->feasTol, z = w->coefTol, sigma = w->objSign;
  int changed = 0, substituted = 0;
  for (int j = 0; j < w->nCols; ++j) {
    if (ctx->colCount[j] < 0) continue;
    double &lb = ctx->lb[j], &ub = ctx->ub[j];
    if (lb - tol > ub) return -1 - j;
    if (ub < lb) {
      const double oldL = lb, oldU = ub;
      lb = ub = 0.5 * (oldL + oldU);
      prop_ub_changed(w, j, oldU, ub);
      prop_lb_changed(w, j, oldL, lb);
      if (boundsMoved) *boundsMoved = true;
    }
    if (ctx->colCount[j] == 0 && eligible(ctx, j)) {
      const double c = ctx->cost[j], L = lb, U = ub;
      double x;
      if (sigma * c <= 0.0) {
        if (c == 0.0) {
          if (lb <= -BB_INF && ub >= BB_INF) x = 0.0;
          else x = std::fabs(ub) <= std::fabs(lb) ? ub : lb;
        } else if (ub >= BB_INF) {
          // The objective improves without limit along this column: the dual is
          // infeasible (the caller decides between infeasible and unbounded).
          if (std::fabs(c) >= z) return -1 - w->nCols - j;
          x = lb <= -BB_INF ? 0.0 : lb;
        } else {
          x = ub;
        }
      } else if (lb > -BB_INF) {
        x = lb;
      } else {
        if (std::fabs(c) >= z) return -1 - w->nCols - j;
        x = ub >= BB_INF ? 0.0 : ub;
      }
      lb = ub = x;
      if (!pre_fix_col_lp(ctx, record, j, counts, -1, -1, L, U, 0, -1)) return PRE_R_NOMEM;
      changed = 1;
      continue;
    }
    if (!first && ctx->colCount[j] == 1 && lb != ub && eligible(ctx, j)) {
      int r = -1;
      double a = 0.0;
      pre_col_first_live_entry(ctx, j, &r, &a);
      if (r >= 0 && !(w->rowFlags[r] & BB_ROW_NONLINEAR)) {
        if (std::fabs(a) > z && prop_row_type(w, r) == 'E') {
          bool impL = false, impU = false;
          implied_bounds(ctx, j, r, a, &impL, &impU);
          const bool basisAllows = !pre_has_basis(ctx) || ctx->colBasis[j] >= 0 ||
                                   ctx->rowBasis[r] >= 0;
          if (impL && impU && basisAllows && !pre_cost_onto_nonlinear_objective(ctx, j, r)) {
            if (pre_substitute_col_singleton(ctx, record, counts, j, r, a) == PRE_R_NOMEM)
              return PRE_R_NOMEM;
            substituted = 1;
            continue;
          }
          if (w->termCount[r] == 2) {
            const int st = pre_doubleton_eq_lp(ctx, r);
            if (st < 0 || st > 2) return st;
            if (st > 0) substituted = 1;
          }
        }
      } else if (r >= 0 && relax_nonlinear_row(ctx, j, r, a)) {
        changed = 1;
      }
    }
    // Bounds that met: the column leaves the model at that value, whatever its terms.
    if (ctx->colCount[j] >= 0 && std::fabs(lb - ub) < z &&
        (!pre_has_basis(ctx) || ctx->colBasis[j] < 0)) {
      if (lb < ub - z / 1000.0) {
        bool matters = false;
        for (const BbEntry &e : w->colMatrix[j])
          if (e.value != 0.0 && pre_row_live(ctx, e.index) && std::fabs(e.value * (ub - lb)) > tol)
            matters = true;
        if (matters) continue;
      }
      const double L = lb, U = ub;
      ub = lb;
      if (U != lb) prop_ub_changed(w, j, U, lb);
      if (!pre_fix_col_lp(ctx, record, j, counts, -1, -1, L, U, 0, -1)) return PRE_R_NOMEM;
      substituted = 1;
    }
  }
  return substituted ? PRE_R_REMOVED : changed ? PRE_R_CHANGED : PRE_R_NONE;
}
