// One sweep of dual reductions over the columns of the working model.  A column that
// its cost pushes in one direction is moved that way for as long as no row can become
// violated: new bounds, fixings and rows made equalities follow, and each step keeps
// an optimal point of the model it is applied to.  Singleton and fixed columns are
// reduced on the way; redundant rows are removed at the end.
#include <algorithm>
#include <cmath>
#include <new>

#include "presolve/mip/dual.h"

namespace {

// Lock class of column j from its live rows: 7 an equality row, 3 every inequality
// row locks it upwards, 4 every one downwards (also with no row), 6 both.
int lock_class(const MipPresolveCtx *ctx, int j) {
  bool up = false, down = false;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int r = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) return 7;
    if (s * e.value > 0) up = true;
    else down = true;
  }
  return up && down ? 6 : up ? 3 : 4;
}

void keep_column_rows(MipPresolveCtx *ctx, int j) {
  if (!ctx->keepLo) return;
  mpre_keep_col_bounds(ctx, j);
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) mpre_keep_row_bounds(ctx, e.index);
}

int fix_col(MpreDualSweep *S, int j, double v) {
  if (!mpre_fix_at(S->ctx, j, v, S->counts)) return 3;
  S->changed = 1;
  return 0;
}

// Removes inequality row r when it holds for every value of its columns (their bounds
// are kept first); -1 when it holds for none.
int remove_if_redundant(MpreDualSweep *S, int r) {
  const int red = pre_row_redundancy(S->ctx, r);
  if (red < 0) return MPRE_INFEASIBLE;
  if (red > 0) {
    mpre_keep_row_bounds(S->ctx, r);
    pre_remove_row(S->ctx, r, S->counts);
    S->changed = 1;
    S->removed = 1;
  }
  return 0;
}

// Rows of a one-sided column j that hold even with j at the end its cost prefers
// (raise: its upper bound), in column order up to the first row whose other terms are
// not all bounded on the side that counts: they go when j's bound does not move.
int remove_recorded_rows(MpreDualSweep *S, int j, bool raise) {
  MipPresolveCtx *ctx = S->ctx;
  std::vector<int> recorded;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int r = ce.index;
    const double a = ce.value;
    if (a == 0.0 || mpre_row_removed(ctx, r)) continue;
    const int s = ctx->lp->rowSense[r];
    if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) break;
    if (raise ? s * a < 0 : s * a > 0) break;
    MpreRowAct act;
    if (!mpre_row_act(ctx, r, &act)) break;
    mpre_act_exclude(&act, a, ctx->lb[j], ctx->ub[j]);
    // Raising: 'L' rows (a > 0) read the maximum side, 'G' rows (a < 0) the minimum.
    const bool minSide = raise ? a < 0 : a > 0;
    if ((minSide ? mpre_act_open_min(act) : mpre_act_open_max(act)) != 0) break;
    const double t = (minSide ? act.rmin : act.rmax) / a;
    if (raise ? ctx->ub[j] <= t : ctx->lb[j] >= t) recorded.push_back(r);
  }
  for (int r : recorded) {
    if (mpre_row_removed(ctx, r)) continue;
    const int c = remove_if_redundant(S, r);
    if (c != 0) return c;
  }
  return 0;
}

// Slack in column units with which an integer threshold may be rounded to the stronger
// side: a threshold a rounding error past an integer still lands on it, but only while
// every row of j misses by at most 1e-9 there.  A big coefficient turns a gap far below
// the integrality tolerance in j's units into a miss of whole feasibility tolerances.
double int_round_slack(const MipPresolveCtx *ctx, int j, double T) {
  double maxA = 0.0;
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (!mpre_row_removed(ctx, e.index)) maxA = std::max(maxA, std::fabs(e.value));
  const double slack = 1e-9 * (1.0 + std::fabs(T));
  return maxA > 0.0 ? std::min(slack, 1e-9 / maxA) : slack;
}

// One-sided columns: every live row locks j in the direction its cost prefers, so it
// moves that way up to the threshold where its rows stop mattering.  Where it does
// not move, the rows that hold at its preferred end go.
int one_sided(MpreDualSweep *S, int j, bool raise) {
  MipPresolveCtx *ctx = S->ctx;
  const bool isInt = mpre_is_int(ctx, j);
  const double l = ctx->lb[j], u = ctx->ub[j];
  if (raise) {
    double T = mpre_dual_threshold_raw(ctx, j, S->partner.data(), false);
    if (!(T > l + S->ftol) || std::fabs(T) >= 1e5) return remove_recorded_rows(S, j, raise);
    if (isInt) T = std::floor(T + int_round_slack(ctx, j, T));
    else T -= 1e-9 * (1.0 + std::fabs(T));
    T = std::min(T, u);
    if (!(T > l + S->ftol)) return remove_recorded_rows(S, j, raise);
    keep_column_rows(ctx, j);
    mpre_set_lb(ctx, j, T);
  } else {
    double T = mpre_dual_threshold_raw(ctx, j, S->partner.data(), true);
    if (!(T < u - S->ftol) || std::fabs(T) >= 1e5) return remove_recorded_rows(S, j, raise);
    if (isInt) T = std::ceil(T - int_round_slack(ctx, j, T));
    else T += 1e-9 * (1.0 + std::fabs(T));
    T = std::max(T, l);
    if (!(T < u - S->ftol)) return remove_recorded_rows(S, j, raise);
    keep_column_rows(ctx, j);
    mpre_set_ub(ctx, j, T);
  }
  ctx->boundsChanged = 1;
  S->changed = 1;
  mpre_keep_col_bounds(ctx, j);
  if (ctx->ub[j] - ctx->lb[j] <= S->ztol) return fix_col(S, j, ctx->lb[j]);
  return 0;
}

// Closing check: inequality rows that hold for every value of their columns go.
int closing_rows(MpreDualSweep *S) {
  MipPresolveCtx *ctx = S->ctx;
  for (int r = 0; r < ctx->m; ++r) {
    if (mpre_row_removed(ctx, r)) continue;
    const int c = remove_if_redundant(S, r);
    if (c != 0) return c;
  }
  return 0;
}

// A column whose bounds met: it goes, and the row reductions run over its rows.
int fixed_column(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  const std::vector<MpreEntry> rows = ctx->lp->colMatrix[j];
  mpre_keep_col_bounds(ctx, j);
  const int f = fix_col(S, j, ctx->lb[j]);
  if (f != 0) return f;
  const int r = pre_row_reductions(ctx, S->counts, j, rows, 20);
  if (r < 0 || r > 2) return r;
  if (r > 0) S->changed = 1;
  return 0;
}

int visit(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  if (ctx->colCount[j] < 0 || !mpre_col_reducible(ctx, j)) return 0;
  if (ctx->colCount[j] == 1 && ctx->ub[j] - ctx->lb[j] > S->ztol) {
    const int r = pre_col_singleton(ctx, S->counts, j, 1);
    if (r < 0 || r > 2) return r;
    if (r > 0) S->changed = 1;
    if (ctx->colCount[j] < 0) return 0;
  }
  if (ctx->ub[j] - ctx->lb[j] <= S->ztol) return fixed_column(S, j);
  if (ctx->colCount[j] == 0) return 0;
  const int cls = lock_class(ctx, j);
  const double p = mpre_pref(ctx, j);
  const bool isInt = mpre_is_int(ctx, j);
  int r = 0;
  if (cls == 3 || cls == 4) {
    // Class 3: no row limits a decrease; class 4: none limits an increase.  A cost
    // that prefers the free direction is the one-sided fixing's; the other direction
    // moves up to the threshold.
    if (cls == 3 && p < 0) r = one_sided(S, j, true);
    else if (cls == 4 && p > 0) r = one_sided(S, j, false);
  } else if (ctx->colCount[j] >= 2 && (!isInt || ctx->ub[j] - ctx->lb[j] > 1.5)) {
    bool handled = false;
    r = mpre_dual_mixed_eq(S, j, &handled);
    if (r == 0 && !handled && ctx->colCount[j] >= 0) r = mpre_dual_mixed_ineq(S, j);
  }
  if (r != 0) return r;
  if (ctx->colCount[j] < 0) return 0;
  if (ctx->colCount[j] == 1 && ctx->ub[j] - ctx->lb[j] > S->ztol) {
    const int s = pre_col_singleton(ctx, S->counts, j, 0);
    if (s < 0 || s > 2) return s;
    if (s > 0) S->changed = 1;
  } else if (ctx->colCount[j] > 1) {
    mpre_dual_implied_free_step(S, j);
  }
  return 0;
}

}  // namespace

void mpre_dual_sweep_init(MpreDualSweep *S, MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  S->ctx = ctx;
  S->counts = counts;
  S->ztol = mpre_zero_tol(ctx);
  S->ftol = std::max(1e-7, mpre_feas_tol(ctx));
  S->itol = mpre_int_tol(ctx);
  S->itol5 = std::max(1e-5, S->itol);
  S->ktol = std::max(1e-5, 10.0 * mpre_feas_tol(ctx));
  S->down.assign(static_cast<size_t>(ctx->n), 0);
  S->up.assign(static_cast<size_t>(ctx->n), 0);
  S->partner.assign(static_cast<size_t>(ctx->m), 0);
  S->mark.assign(static_cast<size_t>(ctx->n), 0);
  S->rowMark.assign(static_cast<size_t>(ctx->m), 0);
  mpre_lock_counts(ctx, S->down.data(), S->up.data(), S->partner.data(), S->ztol);
}

int mpre_dual_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int reverse) {
  if (ctx->lp->minCount.empty()) return MPRE_NONE;
  MpreDualSweep S{ctx, counts, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0};
  try {
    mpre_dual_sweep_init(&S, ctx, counts);
    for (int k = 0; k < ctx->n; ++k) {
      const int j = reverse ? ctx->n - 1 - k : k;
      const int r = visit(&S, j);
      if (r != 0) return r;
    }
    std::vector<int> cond;
    int status = 0;
    const int raised = mpre_knapsack_equalities(ctx, counts, &cond, &status);
    if (status == 3) return MPRE_NO_MEMORY;
    if (status > 0) S.changed = std::max(S.changed, status);
    (void)raised;
    const int c = closing_rows(&S);
    if (c != 0) return c;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
  ctx->boundReductionPending = 0;
  return std::min(2, S.changed + S.removed);
}
