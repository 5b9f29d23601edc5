// The bound tightening of the current node (in practice the root) before its
// relaxation is solved: reduced-cost tightening, the objective tests on single
// binaries of the objective-impact list, rounds of row propagation over the
// continuous columns (with a step for convex diagonal quadratic rows), the row test
// followed by node probing, the set-row group step or dual reductions, rounding of
// integral-valued continuous columns and objective tightening through linking rows;
// then coefficient strengthening, and the bounds are published to the context's
// bound arrays, the working model, the row slack bounds and the cut pool.
//
// All steps work on copies lb/ub of the published bounds and keep the row activities
// in step with them, so that the activities always describe lb/ub.
#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/ipm/cone_recog.h"
#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

constexpr int kIntMin = -2147483647 - 1;
constexpr int kIntMax = 2147483647;
// Passes of the propagation loop.  Rows that imply each other's bounds in a cycle with
// no fixed point (3y - z <= 0 with x - 3y + z = -2, x >= 0) raise the bounds by a
// constant step in every pass until the step falls below the relative tolerance, about
// a million passes; ending the loop earlier keeps valid bounds and leaves the
// infeasibility to the relaxation.  Models that converge do so within a few passes.
constexpr int kMaxPasses = 50;

// The bound steps of one quadratic row 0.5 sum q x^2 + a t (<=, =) rhs with a single
// linear column t: every square is at most rhs - a ub[t].  Only continuous columns
// take the bound: an integer column's bounds live in the integer record, which the
// activities and node probing read, so a fractional bound written to lb/ub alone
// (and to the activities) would leave the two disagreeing, and the probe would
// derive bounds from activities that no longer match the column's own share.
// Returns 1 when a bound moved, 0 none, -1 when the row's residual is negative (the
// step ends for all rows).
int quad_row_step(BnbContext *ctx, KXmodel w, int b, double *lb, double *ub) {
  BbLpData &lp = ctx->lpdata;
  const int row = w->paiQCBlockRow[b];
  if (row < 0 || row >= lp.nRows || row >= static_cast<int>(lp.rowMatrix.size())) return 0;
  const std::vector<BbEntry> &rm = lp.rowMatrix[row];
  // A second linear term would take part of the room; only one is allowed.
  if (rm.size() != 1) return 0;
  const int t = rm[0].index;
  const double a = rm[0].value;
  if (t < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[t] & BB_COL_NONLINEAR)) return 0;
  const int sense = lp.rowSense[row];
  if (!(a < 0.0) || !(ub[t] < 1e30)) return 0;
  if (!(sense == BB_SENSE_E || (sense * a < 0.0 && w->padC[t] >= 0.0))) return 0;
  const double r = ctx->row_rhs[row] - a * ub[t];
  if (r < 0.0) return -1;
  int changed = 0;
  const int beg = w->paiQCBlockBeg[b], len = w->panQCBlockLen[b];
  for (int p = beg; p < beg + len; ++p) {
    const int x = w->paiQCcols1[p];
    const double q = w->padQCcoef[p];
    if (x != w->paiQCcols2[p] || !(q > 0.0)) continue;
    if (x < 0 || x >= lp.nCols || ctx->ipdata.colToInt[x] >= 0) continue;
    const double bound = std::sqrt(2.0 * r / q);
    if (!(bound < 1000.0)) continue;
    if (bound < ub[x] - ctx->feas_tol) {
      prop_ub_changed(&lp, x, ub[x], bound);
      ub[x] = bound;
      changed = 1;
    }
    if (ctx->feas_tol + lb[x] < -bound) {
      prop_lb_changed(&lp, x, lb[x], -bound);
      lb[x] = -bound;
      changed = 1;
    }
  }
  return changed;
}

// The quadratic-row step over the rows classified as positive diagonal squares with a
// linear part; 1 when a bound moved.
int quad_rows_pass(BnbContext *ctx, double *lb, double *ub) {
  KXmodel w = ctx->work_model;
  if (!w || w->nQCRows <= 0 || w->nQCConeRows <= 0 || !w->panQCConeClass) return 0;
  int changed = 0;
  for (int b = 0; b < w->nQCRows; ++b) {
    if (std::abs(w->panQCConeClass[b]) != 2) continue;
    const int r = quad_row_step(ctx, w, b, lb, ub);
    if (r < 0) break;
    changed |= r;
  }
  return changed;
}

// Sends one bound of column j to the working model when it is tighter than the
// model's (an absent integer bound never widens a finite bound of the model).
int send_bound(BnbContext *ctx, int j, bool upper, double v) {
  KXmodel w = ctx->work_model;
  if (upper ? !(v < w->padU[j]) : !(v > w->padL[j])) return 0;
  return (upper ? KXmodifyUpperBounds(w, 1, &j, &v) : KXmodifyLowerBounds(w, 1, &j, &v)) != 0
             ? KXERR_INTERNAL_ERROR
             : 0;
}

}  // namespace

int prop_node_tighten(BnbContext *ctx, int *error, int markFixings) {
  int dummy = 0;
  if (!error) error = &dummy;
  *error = 0;
  if (!(ctx->prelevel_tree & 2u) || !ctx->work_model || !ctx->col_lb) return 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols, m = lp.nRows;
  const double s = lp.objSign;
  // Objective limits in the model's sense.
  const double U = ctx->bnb_status == 3 ? ctx->incumbent_val * s
                   : ctx->use_cutoff    ? ctx->cutoff_value
                                        : s * 1e30;
  const double L = lp.nonlinearMarked ? -1e30 * s : ctx->best_bound * s;
  const int haveLimit = !lp.nonlinearMarked || ctx->bnb_status == 3 || ctx->use_cutoff;
  const double tolA = std::max(1e-5, ctx->feas_tol), tolB = std::min(1e-8, ctx->zero_tol);
  if (lp.nQuadTerms != 0) opt_classify_qc_cones(w);
  std::vector<double> lb, ub;
  std::vector<int> rowMark, dualWork;
  try {
    lb.assign(ctx->col_lb, ctx->col_lb + n);
    ub.assign(ctx->col_ub, ctx->col_ub + n);
    lb.push_back(0.0);
    ub.push_back(0.0);
    rowMark.assign(static_cast<size_t>(m) + 1, 0);
  } catch (const std::bad_alloc &) {
    *error = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  // The activities are rebuilt from the published bounds first: the steps below derive
  // bounds from them, and changes made elsewhere since the last rebuild need not have
  // reached every row.
  {
    std::vector<double> rowWork;
    try {
      rowWork.assign(static_cast<size_t>(m) + 1, 0.0);
    } catch (const std::bad_alloc &) {
      *error = KXERR_NOT_ENOUGH_MEMORY;
      return 0;
    }
    (void)prop_activity_recompute(&lp, w, rowWork.data(), 0, ctx->col_lb, ctx->col_ub, ip.colToInt, ip.intLower,
                                  ip.intUpper);
  }
  (void)prop_redcost_tighten(ctx, lb.data(), ub.data());

  bool infeasible = false, changed = false;
  // One binary of the objective-impact list against each objective limit.
  if (ctx->obj_impact_count > 0 && haveLimit && prop_obj_cutoff_fixings(ctx, lb.data(), ub.data(), U, L))
    changed = true;
  int err = 0;
  std::vector<double> groupWork;
  for (int pass = 0; pass < kMaxPasses && !infeasible && !err; ++pass) {
    bool passChanged = false;
    // Propagation rounds over the continuous columns, with the quadratic-row step.
    for (int round = 0; round < 11; ++round) {
      int out = 0;
      int r = prop_cont_bound_pass(&lp, lb.data(), ub.data(), ctx->row_rhs, haveLimit, L, U, ip.colToInt,
                                   ip.intLower, ip.intUpper, 1, 0, ctx->feas_tol, ctx->zero_tol, nullptr,
                                   nullptr, -1, &out);
      if (r < 0) {
        infeasible = true;
        break;
      }
      if (lp.nQuadTerms != 0 && quad_rows_pass(ctx, lb.data(), ub.data())) r = 1;
      if (r != 1) break;
      passChanged = changed = true;
    }
    if (infeasible) break;
    // The row test and node probing.
    int calls = 0, last = 0;
    while (calls < 11) {
      ++calls;
      if (prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, rowMark.data(), lb.data(), ub.data()) < 0) {
        infeasible = true;
        break;
      }
      last = prop_node_probe(ctx, -1, 0, ctx->row_rhs, rowMark.data(), lb.data(), ub.data(), nullptr, nullptr,
                             &err);
      if (err) break;
      if (last < 0) {
        infeasible = true;
        break;
      }
      if (last == 0) break;
      changed = true;
    }
    if (infeasible || err) break;
    if (last == 0 && calls >= 2 && calls <= 10) {
      passChanged = true;
    } else {
      int r = 0;
      try {
        groupWork.resize(static_cast<size_t>(n) + 1);
      } catch (const std::bad_alloc &) {
        *error = KXERR_NOT_ENOUGH_MEMORY;
        return 0;
      }
      r = prop_clique_group_tighten(ctx, lb.data(), ub.data(), groupWork.data());
      if (r) {
        passChanged = changed = true;
      } else if (ctx->prelevel_tree & 32u) {
        int flag = 0;
        try {
          dualWork.resize(static_cast<size_t>(m) + n + ip.nIntCols + 1);
        } catch (const std::bad_alloc &) {
          *error = KXERR_NOT_ENOUGH_MEMORY;
          return 0;
        }
        if (prop_dual_reductions(ctx, rowMark.data(), dualWork.data(), static_cast<int>(dualWork.size()),
                                 lb.data(), ub.data(), ctx->row_rhs, &flag, 1, 1))
          passChanged = true;
        if (flag) changed = true;
      }
    }
    // Integral-valued continuous columns: their bounds onto integers, published at once.
    if (prop_round_integral_bounds(ctx, lb.data(), ub.data(), ctx->col_lb, ctx->col_ub, 1, &err)) {
      passChanged = changed = true;
    }
    if (err) break;
    if (pass == 0 && haveLimit) {
      const int r = prop_objective_link_tighten(ctx, nullptr, nullptr, lb.data(), ub.data(), U);
      if (r == KXERR_INTERNAL_ERROR) {
        err = r;
        break;
      }
      if (r) passChanged = changed = true;
    }
    if (!passChanged) break;
  }
  if (err) {
    *error = err;
    return 0;
  }

  // Coefficient and right-hand-side strengthening (also after an infeasibility).  Not
  // while the model carries an infeasibility analysis: a coefficient edit releases the
  // model's analyses, and the solves of the analysis run on the model itself.
  if ((ctx->caller_model || !lp.fullColMatrix.empty()) && (ctx->prelevel_tree & 8u) && !w->pIisResult &&
      !(ctx->tree_count > 0 && ctx->cur_tree >= 0) && ctx->iwork && ctx->fwork) {
    const int r = prop_coef_strengthen(ctx, lb.data(), ub.data(), ctx->row_rhs, ctx->iwork, ctx->iwork_size,
                                       ctx->fwork, ctx->fwork_size);
    if (r == KXERR_INTERNAL_ERROR || r == KXERR_NOT_ENOUGH_MEMORY) {
      *error = r;
      return 0;
    }
    if (r) changed = true;
  }

  // Publication.  A refused working-model bound change answers 2015.
  auto refused = [&]() {
    *error = KXERR_INTERNAL_ERROR;
    return 0;
  };
  const bool blocks = ctx->tree_count > 0;
  // The largest entry of column j, at least 1 (the width alone is judged for small
  // entries); from the record's column copy, else from the working model's columns.
  const auto colMaxCoef = [&lp, w](int j) {
    double a = 1.0;
    if (!lp.colMatrix.empty()) {
      if (j < static_cast<int>(lp.colMatrix.size()))
        for (const BbEntry &e : lp.colMatrix[j]) a = std::max(a, std::fabs(e.value));
    } else if (w->paiAcols && j < w->nVars) {
      const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
      for (int p = b; p < b + len; ++p) a = std::max(a, std::fabs(w->padAcoef[p]));
    }
    return a;
  };
  for (int j = 0; j < n; ++j) {
    const int k = ip.colToInt[j];
    if (k >= 0) {
      const double nl = ip.intLower[k] == kIntMin ? -1e30 : ip.intLower[k];
      const double nu = ip.intUpper[k] == kIntMax ? 1e30 : ip.intUpper[k];
      if (markFixings && ip.intColMarks) {
        if (ip.intLower[k] == ip.intUpper[k]) {
          if (ctx->col_lb[j] != ctx->col_ub[j]) ctx->fixed_int_count += 1;
          ip.intColMarks[k] |= blocks ? 16 : 32;
        } else if ((nl != ctx->col_lb[j] || nu != ctx->col_ub[j]) &&
                   (((ip.intColMarks[k] & 3) == 3) || (ip.intColMarks[k] & 16))) {
          ip.intColMarks[k] |= 64;
        }
      }
      ctx->col_lb[j] = nl;
      ctx->col_ub[j] = nu;
      if (send_bound(ctx, j, true, nu) || send_bound(ctx, j, false, nl)) return refused();
      lb[j] = nl;
      ub[j] = nu;
      continue;
    }
    if (lb[j] == ctx->col_lb[j] && ub[j] == ctx->col_ub[j]) continue;
    const double c = w->padC[j];
    if (lb[j] == 0.0 && std::fabs(c) > 1e8 && ub[j] < std::min(1e-7, ctx->feas_tol)) {
      prop_ub_changed(&lp, j, ub[j], 0.0);
      ub[j] = 0.0;
    } else if (std::fabs(ub[j] - lb[j]) <= (std::fabs(ub[j]) + 1.0) * tolB &&
               std::fabs(ub[j] - lb[j]) * colMaxCoef(j) <= std::min(1e-5, ctx->feas_tol) && std::fabs(c) < 1e8 &&
               lb[j] != ub[j]) {
      // A narrow range is fixed at its midpoint only when the move it makes is within the
      // feasibility tolerance of every row: bounds pushed outward by the rounding error of
      // large sums leave ranges of a few 1e-6 around 7.5e6, and the midpoints of two such
      // columns tied by an equality (x3 = x2) differ by more than the rows allow.  The
      // width counts times the column's largest entry: a range of 8e-12 under entries of
      // 1.75e6 is a row move of 1.4e-5, and fixing it there left the root infeasible.
      const double mid = 0.5 * (lb[j] + ub[j]);
      prop_lb_changed(&lp, j, lb[j], mid);
      prop_ub_changed(&lp, j, ub[j], mid);
      lb[j] = ub[j] = mid;
    }
    if (lb[j] == ub[j]) {
      changed = true;
      // A continuous column's tightened bound may so far live only in the context
      // (below): the fixing goes to the working model whenever the model's own bound
      // differs, not only when the context's does.
      if (ub[j] != ctx->col_ub[j] || ub[j] != w->padU[j]) {
        double v = ub[j];
        if (node_modify_upper_bounds(ctx, 1, &j, &v)) return refused();
        ctx->col_ub[j] = v;
      }
      if (lb[j] != ctx->col_lb[j] || lb[j] != w->padL[j]) {
        double v = lb[j];
        if (node_modify_lower_bounds(ctx, 1, &j, &v)) return refused();
        ctx->col_lb[j] = v;
      }
      continue;
    }
    if (ub[j] < ctx->col_ub[j] - tolA) {
      ctx->col_ub[j] = ub[j];
    } else if (ub[j] != ctx->col_ub[j]) {
      prop_ub_changed(&lp, j, ub[j], ctx->col_ub[j]);
      ub[j] = ctx->col_ub[j];
    }
    const bool vub = j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 0x2000u) &&
                     ctx->vub_rows.count > 0 && ctx->vub_rows.recordOf && ctx->vub_rows.recordOf[j] > 0;
    if (lb[j] != ctx->col_lb[j]) {
      if (vub && lb[j] >= ctx->vub_rows.records[ctx->vub_rows.recordOf[j] - 1].value) {
        double v = lb[j];
        if (node_modify_lower_bounds(ctx, 1, &j, &v)) return refused();
        ctx->col_lb[j] = v;
      } else if (lb[j] > ctx->col_lb[j] + tolA) {
        ctx->col_lb[j] = lb[j];
      } else {
        prop_lb_changed(&lp, j, lb[j], ctx->col_lb[j]);
        lb[j] = ctx->col_lb[j];
      }
    }
  }
  bnb_tighten_slack_bounds(ctx, ctx->col_lb, ctx->col_ub, 0);
  pool_update_bound_slack(w, 0, ctx->col_lb, ctx->col_ub);
  return infeasible ? -1 : changed ? 1 : 0;
}
