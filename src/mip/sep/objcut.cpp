// The objective cut kept in the pool: one row sum s c_j x_j >= R for the whole search,
// created once ("OBJCUT", protected, class CUT_CLASS_OBJ) and afterwards only activated
// and moved up.  R is the best bound in minimisation form less the constant term,
// raised onto the grid on which the objective values of integer points lie; the grid's
// origin is the objective constant plus the share of the columns fixed when the step
// was found.  After a change the node can be re-solved and an integral point offered.
#include "mip/sep/objcut.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/add_cut_internal.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// The row's right-hand side that the best bound asks for.
struct Target {
  double R;     // right-hand side (minimisation form, without the constant)
  double Bnew;  // best bound after the rounding
  bool gain;    // the rounding raised the bound, or the caller asks for the row anyway
};

bool quadratic_or_conic(const BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  return lp.nQuadTerms > 0 || lp.nCones > 0 || lp.nNonlinearRows > 0;
}

double time_limit(const BnbContext *ctx) { return ctx->has_time_limit ? ctx->time_limit : -1.0; }

// The objective's own grid: k = truncation of q (toward minus infinity by the integrality
// tolerance below 0), R the grid point at or above D unless the bound lies less than half
// a percent of a step above a grid point.  A q whose truncation does not fit 32 bits
// leaves R at the bound.
void round_on_grid(const BnbContext *ctx, int mode, double K, Target *t) {
  const BbLpData &lp = ctx->lpdata;
  const double step = ctx->obj_step;
  const double sp = (step * 1000.0) / 1000.0;
  const double Kg = lp.objSign * (lp.objConstant + ctx->obj_step_base);
  const double Dg = ctx->best_bound - Kg;
  const double q = Dg / sp;
  const double qk = Dg >= 0.0 ? q : q - ctx->int_tol;
  if (!(std::fabs(qk) < 2147483647.0)) {
    t->gain = mode != 0;
    return;
  }
  const double k = std::trunc(qk);
  double Rg = q > k ? (k + 1.0) * sp : k * sp;
  if (std::fabs(Dg - Rg) < (std::fabs(Dg) + 1.0) * ctx->rel_opt_tol) t->gain = mode != 0;
  if (Rg - Dg > 0.995 * step) Rg -= step;
  t->R = Rg + (Kg - K);
}

// Raises the best bound without asking for the objective cut again; never lowers it.
void raise_bound(BnbContext *ctx, double bound, const double *point, int reason) {
  if (bound > ctx->best_bound) (void)mip_set_best_bound(ctx, bound, point, 0, -1.0, 0, 0, reason);
}

// The basis saved around the new row: column statuses, then the rows and pool rows,
// with one more slot for the new row.
struct SavedBasis {
  std::vector<int> cols, rows;
  bool valid = false;
};

void save_basis(BnbContext *ctx, SavedBasis *b) {
  KXmodel w = ctx->work_model;
  const int R = mdl_lp_row_count(w);
  b->cols.assign(static_cast<size_t>(w->nVars) + 1, 0);
  b->rows.assign(static_cast<size_t>(R) + 2, KX_BASTYPE_BAS);
  b->valid = KXgetBasis(w, b->cols.data(), b->rows.data()) == 0;
  if (b->valid) b->rows[static_cast<size_t>(R)] = KX_BASTYPE_BAS;
}

// Step 5: the row is created.  true when it was.
bool create_row(BnbContext *ctx, int mode, int *budget, int *added, int keepInactive, const Target &t,
                double K) {
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const int n = lp.nCols, m = lp.nRows;
  const double step = ctx->obj_step;
  const double Kg = s * (lp.objConstant + ctx->obj_step_base);
  const double g = node_round_to_step(ctx, ctx->best_bound, step, Kg);
  if (std::fabs(g - ctx->incumbent_val) < step || !t.gain || !budget || *budget == 0) return false;
  std::vector<double> c(static_cast<size_t>(std::max(w->nVars, n)) + 1, 0.0);
  if (KXgetLPData(w, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr) != 0)
    return false;
  std::vector<int> idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    if (!(std::fabs(c[j]) > ctx->zero_tol)) continue;
    idx.push_back(j);
    val.push_back(s * c[j]);
  }
  if (idx.empty() || *budget <= *added) return false;
  const bool withBasis = !ctx->is_nonlinear && mode == 0;
  SavedBasis basis;
  if (withBasis) save_basis(ctx, &basis);
  int p = 0;
  pool_get_count(w, &p, nullptr);
  const int cnt = static_cast<int>(idx.size());
  pool_reserve_nnz(w, cnt);
  if (*budget <= *added) return false;
  int integral = 0, binaries = 0;
  double smallest = 1e300;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < cnt; ++k) {
    const int j = idx[static_cast<size_t>(k)];
    const double a = std::fabs(val[static_cast<size_t>(k)]);
    smallest = std::min(smallest, a);
    const bool isInt = ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
    if (!isInt) continue;
    if (std::fabs(a - std::trunc(a + 0.5)) <= ctx->zero_tol) ++integral;
    if (w->padL[j] == 0.0 && w->padU[j] == 1.0) ++binaries;
  }
  double rhs = t.R;
  if (ctx->zero_tol * smallest > std::fabs(rhs)) rhs = 0.0;
  const double ar = std::fabs(rhs);
  const bool integralRhs = integral == cnt && ar < 1e8 && std::fabs(ar - std::trunc(ar + 0.5)) <= ctx->zero_tol;
  const int L = cutadd::basis_row_capacity(ctx);
  if (L != -1 && m + p >= L - 1) return false;
  if (!prop_grow_cut_arrays(&ctx->ipdata, n + m + p + 1)) return false;
  // The context's view of the column-to-integer index follows the growth.
  ctx->node_pool.int_index = ctx->ipdata.colToInt;
  const char sense = 'G';
  const int starts[2] = {0, cnt};
  if (pool_add_cuts(w, 1, nullptr, &sense, starts, val.data(), idx.data(), &rhs, 0, *budget) != 0) return false;
  // The slack's integrality mark is written only for a row that exists.
  ctx->ipdata.colToInt[n + m + p] = integralRhs ? p : -1;
  if (binaries == cnt) {
    const int f = CUT_FLAG_BINARY;
    pool_set_flags(w, 1, &p, &f);
  }
  const int cls = CUT_CLASS_OBJ;
  pool_set_class(w, 1, &p, &cls);
  *added += 1;
  pool_mark_cut(w, p);
  if (keepInactive) (void)pool_deactivate_cuts(w, 1, &p);
  if (withBasis && basis.valid) {
    (void)KXloadBasis(w, basis.cols.data(), basis.rows.data());
    ctx->lp_solution_valid = 1;
  }
  ctx->obj_cut_rhs = rhs + K;
  ctx->obj_cut_flags |= 2u;
  ctx->obj_cut_ref = p + 1;
  return true;
}

// Step 6: after a change.
int after_change(BnbContext *ctx, int score, int resolve, int *added, int *lpStatus, int *lpIntegral,
                 int boundFromLp, double Bnew) {
  const int grown = prop_work_grow(ctx);
  if (!resolve) return grown;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (added && *added < 2 && ctx->ipdata.nIntCols > 10000 && n > 50 * m) ctx->lp_solution_valid = 0;
  int violated = 0;
  bnb_solve_relaxation(ctx, lpStatus, time_limit(ctx), -1, 4, ctx->fwork, 0, &violated, 1, mip_best_bound(ctx), 1,
                       104);
  const int st = *lpStatus;
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) {
    if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) return st;
    return grown;
  }
  if (cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr) != 0) return grown;
  const double s = lp.objSign;
  const double *x = ctx->node_lp.x;
  // The relaxation's value bounds the whole search only at the root.
  if (boundFromLp && ctx->cut_node_depth == 0 && !ctx->tree_started) raise_bound(ctx, s * ctx->node_lp.objective, x, 9);
  else raise_bound(ctx, Bnew, nullptr, 9);
  int status = 0;
  // An integral point of a model with cones is a solution only when it meets the cones,
  // with its integers rounded too: a head within the integrality tolerance of 0 against a
  // huge partner head meets them only before rounding.
  bool integral = prop_int_feasible_total(&ctx->ipdata, x, ctx->int_tol, ctx->rel_int_tol, nullptr) != 0;
  if (integral) {
    const int keeps = bnb_integral_point_keeps_cones(ctx, x);
    if (keeps < 0) return KXERR_NOT_ENOUGH_MEMORY;
    integral = keeps > 0;
  }
  if (integral) {
    if (lpIntegral) *lpIntegral = 1;
    (void)bnb_new_solution(ctx, x, ctx->node_lp.objective, -1, 1, 0, 0, time_limit(ctx), &status, 6);
  } else {
    (void)bnb_store_incumbent(ctx, x, 0.0, 6, 1, &status, time_limit(ctx), 0);
  }
  if (score) bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 0);
  return status;
}

int objective_cut(BnbContext *ctx, int mode, int score, int resolve, int *budget, int *added, int *lpStatus,
                  int *lpIntegral, int keepInactive, unsigned cutMask, int boundFromLp, int *action) {
  *action = 0;
  if (!ctx || !ctx->work_model) return 0;
  if (ctx->comp_mode != 0) return 0;
  if (lpIntegral) *lpIntegral = 0;
  const BbLpData &lp = ctx->lpdata;
  int &ref = ctx->obj_cut_ref;
  if (!(cutMask & CUT_MASK_OBJ) && ref == 0) return 0;
  if (lp.objCount == 1) return 0;
  const double s = lp.objSign, K = s * lp.objConstant;
  const double D = ctx->best_bound - K;
  if (10.0 * std::fabs(D) > 1e8) return 0;
  if (lp.nonlinearObjTerms != 0) return 0;
  if (quadratic_or_conic(ctx) && !lp.convex) return 0;
  const bool exists = (ctx->obj_cut_flags & 2u) != 0;
  if (!exists && (!budget || *budget == 0)) return 0;

  Target t{D, ctx->best_bound, true};
  const double step = ctx->obj_step;
  const double st1000 = step * 1000.0;
  const bool grid = (ctx->obj_improve_min > 0.0 && st1000 > 0.0 && st1000 == std::trunc(st1000)) || mode != 0;
  if (grid && step > 0.0) {
    round_on_grid(ctx, mode, K, &t);
    t.Bnew = std::max(K + t.R, ctx->best_bound);
  } else if (!grid) {
    if (!resolve && ref > 0) return 0;
    t.gain = false;
  }

  int localAdded = 0;
  if (!added) added = &localAdded;
  int localStatus = 0;
  if (!lpStatus) lpStatus = &localStatus;
  KXmodel w = ctx->work_model;
  const int poolCount = cut_pool_count(ctx);
  bool refresh;
  if (exists) refresh = true;
  else if (resolve || mode >= 2) refresh = false;
  else if (ref > 0) refresh = true;
  else return 0;

  if (refresh) {
    const int p = std::abs(ref) - 1;
    if (p < 0 || p >= poolCount) return 0;
    double r = 0.0;
    pool_get_rhs(w, 1, &p, &r);
    if (!keepInactive) (void)pool_activate_cuts(w, 1, &p);
    const bool change = t.R - r > (std::fabs(r) + 1.0) * ctx->rel_opt_tol ||
                        (keepInactive && r - 0.5 * ctx->obj_improve_min >= t.R);
    if (!change) return 0;
    *action = 1;
    if (t.gain) {
      (void)pool_set_rhs(w, 1, &p, &t.R);
      if (!resolve) raise_bound(ctx, t.Bnew, nullptr, 8);
    }
    ctx->obj_cut_rhs = t.R + K;
  } else {
    if (!create_row(ctx, mode, budget, added, keepInactive, t, K)) return 0;
    *action = 2;
  }
  return after_change(ctx, score, resolve, added, lpStatus, lpIntegral, boundFromLp, t.Bnew);
}

}  // namespace

int sep_objective_cut(BnbContext *ctx, int mode, int score, int resolve, int *budget, int *added, int *lpStatus,
                      int *lpIntegral, int keepInactive, unsigned cutMask, int boundFromLp, int *action) {
  int localAction = 0;
  if (!action) action = &localAction;
  // With one tree per block the objective row would tie the trees' parts together.
  if (ctx->tree_count > 0) {
    if (added) *added = 0;
    return 0;
  }
  try {
    return objective_cut(ctx, mode, score, resolve, budget, added, lpStatus, lpIntegral, keepInactive, cutMask,
                         boundFromLp, action);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int sep_objective_cut_follow(BnbContext *ctx) {
  return sep_objective_cut(ctx, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, SEP_ALL_CUT_BITS, 0, nullptr);
}
