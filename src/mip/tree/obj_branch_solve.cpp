// The pieces of the objective branching trial that touch the relaxation and the pool:
// one trial solve of a side, the reload of the node's basis after it, and the entry of
// the branch row in the cut pool.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/prop/propagate.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/tree.h"
#include "model/solution.h"

int obj_branch_outcome(int outcome, double allowance, double limit, int *err) {
  switch (outcome) {
    case KXERR_ITERATION_LIMIT_REACHED:
    case KXERR_USER_INTERRUPT: *err = outcome; return 0;
    case KXERR_TIME_LIMIT_REACHED: return limit < 0.0 || limit > allowance ? -4 : -3;
    case KXERR_NOT_ENOUGH_MEMORY: *err = KXERR_NOT_ENOUGH_MEMORY; return -3;
    case RELAX_INFEASIBLE:
    case RELAX_CUTOFF: return -1;
    // Any outcome that gives no usable point, the ones the trial does not know among
    // them, ends the trial without an objective.
    default: return -2;
  }
}

int obj_branch_solve(BnbContext *ctx, double *obj, double *x, int *fracCount, int *basisChanged, int *err) {
  *fracCount = 0;
  *basisChanged = 0;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  std::vector<double> work;
  try {
    work.assign(static_cast<size_t>(2 * n + mdl_lp_row_count(w)) + 2, 0.0);
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return -3;
  }
  if (node_flush_bounds(ctx, work.data()) != 0) return -3;
  // 3. The time allowance of the trial solve.
  const double limit = ctx->has_time_limit ? ctx->time_limit : -1.0;
  // The root relaxation's solve time, counted as at least one second (as for the probe
  // deadline of the branching passes).
  const double t = std::max(tim_to_seconds(ctx->root_lp_time), 1.0);
  double T;
  if (!ctx->no_basis_store) {
    T = mip_time_budget(ctx, limit, 2.0 * t);
    const int cuts = mdl_lp_row_count(w) - m;
    if (t < 5.0 && m > 0 && cuts > m) T = T > 10.0 ? 2.0 * T : T * std::min(4.0, static_cast<double>(m) * (cuts + m));
  } else {
    T = mip_time_budget(ctx, limit, 3.0 * t);
  }
  // 4. The solve.
  int outcome = 0, viol = 0;
  bnb_solve_relaxation(ctx, &outcome, T, -1, 4, work.data(), 1, &viol, 1, mip_best_bound(ctx), 1, 2031);
  *basisChanged = 1;
  if (outcome != RELAX_OPTIMAL && outcome != RELAX_BASIC_OPTIMAL && outcome != RELAX_UNTRUSTED)
    return obj_branch_outcome(outcome, T, limit, err);
  // 5. A point: offered when it is feasible and integral, rounded otherwise.
  double v = 0.0;
  if (KXgetObjective(w, &v) != 0 || KXgetPrimalSolution(w, x) != 0) return -2;
  const bool feasible = ctx->feas_tol >= ctx->lpPrimalInfeas;
  if (feasible) {
    int st = 0;
    (void)bnb_store_incumbent(ctx, x, 0.0, 3, 1, &st, limit, 1);
  }
  *obj = v;
  *fracCount = prop_is_integral(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol);
  if (*fracCount == 0 && feasible) {
    int st = 0;
    (void)bnb_new_solution(ctx, x, v, -1, 1, 0, 0, -1.0, &st, 3);
    if (st == KXERR_USER_INTERRUPT || st == KXERR_NOT_ENOUGH_MEMORY) *err = st;
    // The side is settled only when the incumbent is at least as good as its point.
    const double s = ctx->lpdata.objSign;
    if (ctx->incumbent_val <= s * v + 1e-9 * (std::fabs(v) + 1.0)) return -1;
    return outcome == RELAX_UNTRUSTED ? 2 : 0;
  }
  int found = 0;
  const int r = rnd_round_heuristic(ctx, x, v, *fracCount, 20, &found);
  if (r == KXERR_USER_INTERRUPT || r == KXERR_NOT_ENOUGH_MEMORY) *err = r;
  return outcome == RELAX_UNTRUSTED ? 2 : 0;
}

void obj_branch_reload_basis(BnbContext *, int node, int basisChanged, const branchx::BasisKeeper &keeper) {
  if (basisChanged) keeper.restore(node);
}

int branch_cut_add(BnbContext *ctx, int n, const int *entries, int *row) {
  *row = -1;
  if (n < 1) return 0;
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> cols(static_cast<size_t>(n));
  std::vector<double> vals(static_cast<size_t>(n));
  double rhs = 1.0;
  for (int i = 0; i < n; ++i) {
    const int e = entries[i], j = e >= 0 ? e : -1 - e;
    cols[i] = j;
    vals[i] = e >= 0 ? 1.0 : -1.0;
    const int k = j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (k >= 0) rhs += e >= 0 ? ip.intLower[k] : -static_cast<double>(ip.intUpper[k]);
  }
  int counter = 0;
  if (cut_add_cut(ctx, 1, -1, ctx->zero_tol, rhs, n, cols.data(), vals.data(), &counter, 0, nullptr, 0,
                  "BRANCH") != CUT_ADD_ADDED)
    return 0;
  KXmodel w = ctx->work_model;
  int count = 0;
  pool_get_count(w, &count, nullptr);
  const int p = count - 1, bits = CUT_FLAG_SKIP;
  pool_set_flags(w, 1, &p, &bits);
  (void)pool_deactivate_cuts(w, 1, &p);
  *row = p;
  return 1;
}
