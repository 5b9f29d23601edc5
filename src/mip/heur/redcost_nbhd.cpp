// Reduced-cost neighbourhoods of the root improvement search.  Columns whose root
// reduced cost is large against the gap are tied by one "HEU" distance row (together
// they move by one step), the model with that row is solved as a sub-MIP, and when the
// sub-MIP settles the neighbourhood completely no better point moves them: they are
// fixed at their bounds for the rest of the search and the root is propagated.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/heur.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/tree_submip.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

// Reduced costs at or below this size say nothing; coefficients below it are dropped.
constexpr double kSmallTol = 1e-10;

double sensed_redcost(const BnbContext *ctx, int j) { return ctx->lpdata.objSign * ctx->root_redcost[j]; }

bool has_incumbent(const BnbContext *ctx) { return ctx->incumbent_val < 1e30; }

double abs_gap(const BnbContext *ctx) { return std::fabs(ctx->best_bound - ctx->incumbent_val); }

// Minimum time of a sub-MIP over a row of k columns: the sub-MIP time budget, doubled or
// quadrupled, at most a quarter of the time left (*R).
double row_time(BnbContext *ctx, int k, double *R) {
  double T = 0.0, R2 = 0.0;
  heu_submip_time_budget(ctx, &T, R, &R2, k, 0);
  const double f = T <= 20 || ctx->root_structure_flag ? 4.0 : 2.0;
  return std::min(f * T, *R / 4);
}

// Fixes each column of the row at the bound its coefficient points to: a positive one
// at its lower bound, a negative one at its upper bound, in the integer bounds (with the
// row activities), the double bounds, the saved bounds when given, and the working model.
void fix_row_columns(BnbContext *ctx, int len, const int *idx, const double *coef, int *savedLower,
                     int *savedUpper) {
  BbIpData &ip = ctx->ipdata;
  std::vector<int> upCols, loCols;
  std::vector<double> upVals, loVals;
  for (int p = 0; p < len; ++p) {
    const int j = idx[p], t = ip.colToInt[j];
    if (coef[p] > 0) {
      heu_set_int_upper(ctx, t, ip.intLower[t]);
      if (savedUpper) savedUpper[t] = ip.intLower[t];
      ctx->col_ub[j] = ctx->col_lb[j];
      upCols.push_back(j);
      upVals.push_back(ctx->col_ub[j]);
    } else {
      heu_set_int_lower(ctx, t, ip.intUpper[t]);
      if (savedLower) savedLower[t] = ip.intUpper[t];
      ctx->col_lb[j] = ctx->col_ub[j];
      loCols.push_back(j);
      loVals.push_back(ctx->col_lb[j]);
    }
    ctx->fixed_int_count += 1;
    ctx->root_fix_count += 1;
  }
  if (!upCols.empty()) (void)node_modify_upper_bounds(ctx, static_cast<int>(upCols.size()), upCols.data(), upVals.data());
  if (!loCols.empty()) (void)node_modify_lower_bounds(ctx, static_cast<int>(loCols.size()), loCols.data(), loVals.data());
}

// Propagation after fixings: -1 the root is infeasible, 2 the node relaxation point left
// the new bounds, else 1.
int status_after_fixing(BnbContext *ctx, int *err) {
  const int r = heu_root_propagate(ctx, err);
  if (r < 0) return -1;
  if (r > 0 && ctx->node_lp.x) {
    const double *x = ctx->node_lp.x;
    for (int j = 0; j < ctx->lpdata.nCols; ++j)
      if (x[j] + kHeuIntValueTol < ctx->col_lb[j] || x[j] - kHeuIntValueTol > ctx->col_ub[j]) return 2;
  }
  return 1;
}

// The part of the gap that the reduced costs of a binary row must cover.
double gap_factor(const BnbContext *ctx) {
  const double q0 = std::min(ctx->redcost_fix_cutoff, 0.99999);
  const double I = ctx->incumbent_val;
  const double rel = std::fabs(ctx->best_bound - I) / (std::fabs(I) + 1.0);
  const bool grid = ctx->obj_improve_min > 0.0;
  if (rel < 1e-4) return std::min(q0, grid ? 0.99 : 0.9);
  if (rel < 1e-3) return std::min(q0, grid ? 0.999 : 0.99);
  if (rel < 1e-2) return std::min(q0, grid ? 0.9999 : 0.999);
  return q0;
}

// The leading run of the binary reduced-cost list that stays free and whose reduced
// costs keep falling while two neighbours still cover the gap: columns and coefficients
// (+1 cheap at 0, -1 cheap at 1) into idx/coef; *rhs makes exactly one of them move.
// Returns the row length.
int build_binary_row(const BnbContext *ctx, int *idx, double *coef, double *rhs) {
  const BbIpData &ip = ctx->ipdata;
  const double need = abs_gap(ctx) / gap_factor(ctx);
  int len = 0, negatives = 0;
  double prev = 0.0;
  for (int p = 0; p < ctx->rc_pair_count; ++p) {
    const int j = ctx->rc_pair_list[p];
    const int t = j >= 0 && j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (t < 0 || ip.intLower[t] != 0 || ip.intUpper[t] != 1) continue;
    const double d = sensed_redcost(ctx, j), a = std::fabs(d);
    if (a <= kSmallTol) continue;
    if (len > 0 && (a > prev + kSmallTol || prev + a < need)) break;
    idx[len] = j;
    coef[len] = d >= 0 ? 1.0 : -1.0;
    if (d < 0) ++negatives;
    ++len;
    prev = a;
  }
  *rhs = 1.0 - negatives;
  return len;
}

bool binary_list_usable(const BnbContext *ctx) {
  return ctx->rc_pair_list && ctx->rc_pair_count >= 2 && ctx->root_redcost_valid && ctx->root_redcost;
}

int newest_pool_index(const BnbContext *ctx) {
  int c = 0;
  pool_get_count(ctx->work_model, &c, nullptr);
  return c - 1;
}

// One row neighbourhood outside the fixing search: the row goes into the pool (its own
// counter, room 1), the model is solved as a sub-MIP around the node relaxation point,
// a settled neighbourhood fixes the row's columns, and the row goes again with the basis
// put back.  Returns the sub-MIP's error; *status as the routines below.
int settle_row(BnbContext *ctx, const HeuBasis &basis, int len, int *idx, double *coef, int senseCode, double rhs,
               int *status) {
  int added = 0, err = 0;
  if (cut_add_cut(ctx, 1, senseCode, kSmallTol, rhs, len, idx, coef, &added, 0, nullptr, 0, "HEU") != 1) return 0;
  const int row = newest_pool_index(ctx);
  double R = 0.0;
  const double T = row_time(ctx, len, &R);
  HeuSubmipFlags flags;
  heu_run_light_submip(ctx, 1, T, R, R, 0, &err, &flags, nullptr, nullptr, ctx->node_lp.x);
  if (flags.finish && !err) {
    fix_row_columns(ctx, len, idx, coef, nullptr, nullptr);
    *status = 1;
  }
  (void)pool_delete_cuts(ctx->work_model, 1, &row);
  basis.load(ctx);
  if (*status == 1) *status = status_after_fixing(ctx, &err);
  return err;
}

}  // namespace

int heu_redcost_fix_search(BnbContext *ctx, int *status, int *rowIdx, double *rowCoef, const HeuColumnCode *list,
                           int count, double boundFactor) {
  *status = 0;
  if (!has_incumbent(ctx) || count < 2 || ctx->is_nonlinear || !ctx->root_redcost_valid || !ctx->root_redcost)
    return 0;
  int err = 0;
  try {
    HeuBasis basis;
    basis.save(ctx);
    const BbIpData &ip = ctx->ipdata;
    const double gap = abs_gap(ctx), f = boundFactor;
    int len = 0, wide = 0;
    double rhs = 1.0;
    for (int p = 0; p < count; ++p) {
      const int j = list[p].column(), t = ip.colToInt[j];
      if (t < 0) continue;
      const long long l = ip.intLower[t], u = ip.intUpper[t], range = u - l;
      if (range < 1 || range > 10) continue;
      const double d = sensed_redcost(ctx, j), a = std::fabs(d);
      if (a <= kSmallTol || !(a >= f * gap || range * a >= gap)) continue;
      double s = 1.0;
      if (range > 1.5 && a < f * gap)
        s = std::max(1.0, std::min(std::floor(gap / a + 1.0), static_cast<double>(range)));
      if (range > 1.5) ++wide;
      rowIdx[len] = j;
      rowCoef[len] = d >= 0 ? 1.0 / s : -1.0 / s;
      rhs += d >= 0 ? l / s : -u / s;
      ++len;
    }
    if (len == 0) return 0;
    err = settle_row(ctx, basis, len, rowIdx, rowCoef, wide > 0 ? -1 : 0, rhs, status);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return err;
}

int heu_binary_redcost_search(BnbContext *ctx, int *status, int *cutsAdded, int cutRoom, int exclRow,
                              int *errorCode, int *rowIdx, double *rowCoef, int k, int *savedLower, int *savedUpper,
                              HeuBasis *basis, const double *x, double budgetLeft, int classedFree, int *binaryDone) {
  *status = 0;
  if (!binary_list_usable(ctx)) return 0;
  KXmodel w = ctx->work_model;
  try {
    double rhs = 0.0;
    const int len = build_binary_row(ctx, rowIdx, rowCoef, &rhs);
    if (2 * len <= k) return 0;
    if (cut_add_cut(ctx, cutRoom, 0, kSmallTol, rhs, len, rowIdx, rowCoef, cutsAdded, 0, nullptr, 0, "HEU") != 1)
      return 0;
    const int row = newest_pool_index(ctx);
    if (const int e = prop_work_grow(ctx)) {
      (void)pool_delete_cuts(w, 1, &row);
      *cutsAdded -= 1;
      return e;
    }
    double T = 0.0, R = 0.0, R2 = 0.0;
    heu_submip_time_budget(ctx, &T, &R, &R2, k, classedFree);
    const double T1 = std::min(0.5 * budgetLeft, 0.25 * R);
    *binaryDone = 1;
    HeuSubmipFlags flags;
    heu_run_light_submip(ctx, 1, T1, R2, R, 0, errorCode, &flags, savedLower, savedUpper, x);
    if (flags.finish && !*errorCode) {
      fix_row_columns(ctx, len, rowIdx, rowCoef, savedLower, savedUpper);
      *status = 1;
    }
    (void)pool_delete_cuts(w, 1, &row);
    *cutsAdded -= 1;
    if (basis && basis->valid) basis->load(ctx);
    if (*status == 1) *status = status_after_fixing(ctx, errorCode);
    // With an exclusion row held, the fixings may have left a small problem: solve it.
    if (exclRow >= 0 && *status != 0 && !*errorCode) {
      heu_submip_time_budget(ctx, &T, &R, &R2, k, classedFree);
      HeuSubmipFlags whole;
      heu_run_light_submip(ctx, 1, std::min(2 * T1, 0.25 * R), R2, R, 0, errorCode, &whole, savedLower,
                           savedUpper, x);
      if (whole.finish && !*errorCode) *status = -1;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int heu_binary_redcost_final(BnbContext *ctx, int *status, int *rowIdx, double *rowCoef) {
  *status = 0;
  if (!has_incumbent(ctx) || !binary_list_usable(ctx) || ctx->is_nonlinear) return 0;
  int err = 0;
  try {
    HeuBasis basis;
    basis.save(ctx);
    double rhs = 0.0;
    const int len = build_binary_row(ctx, rowIdx, rowCoef, &rhs);
    if (!(10LL * len > ctx->ipdata.nIntCols && len >= 11)) return 0;
    err = settle_row(ctx, basis, len, rowIdx, rowCoef, 0, rhs, status);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return err;
}
