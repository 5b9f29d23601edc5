// Bound tightening of continuous columns against the objective limit: from the root
// relaxation's reduced costs (also through the binaries that switch a column on) and
// from the cost estimates of the branching scores; and, in rows whose switched columns
// all belong to binaries of one set row (of which at most one is on), from the largest
// switched group alone.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Lowers ub[j] (raises lb[j]) to v with the activity update; 1 when it moved.
int set_ub(BnbContext *ctx, double *ub, int j, double v) {
  // The negated comparison also rejects a NaN, so an undefined v leaves the bound and the
  // activities alone.
  if (!(v < ub[j])) return 0;
  // The update needs both the old and the new bound, so it has to run before ub[j] is overwritten.
  prop_ub_changed(&ctx->lpdata, j, ub[j], v);
  ub[j] = v;
  return 1;
}
int set_lb(BnbContext *ctx, double *lb, int j, double v) {
  if (!(v > lb[j])) return 0;
  prop_lb_changed(&ctx->lpdata, j, lb[j], v);
  lb[j] = v;
  return 1;
}

// Passes every column unless a block is current. col_tree is one-based and cur_tree zero-based, so
// with cur_tree 2 only columns marked 3 pass.
bool in_block(const BnbContext *ctx, int j) {
  return !(ctx->tree_count > 0 && ctx->col_tree && ctx->cur_tree >= 0 && ctx->col_tree[j] != ctx->cur_tree + 1);
}

// Continuous columns of each block whose incumbent is known, from the block
// relaxation's reduced costs against the block's own gap; a new bound must keep the
// block incumbent's value inside.  The count.
int block_tighten(BnbContext *ctx, double *lb, double *ub, double scale, double fc) {
  const BbLpData &lp = ctx->lpdata;
  const int nb = ctx->tree_count;
  if (nb <= 0 || !ctx->tree_type || !ctx->tree_cols || !ctx->tree_ends || !ctx->block_redcost ||
      !ctx->block_best_obj || !ctx->block_lp_obj)
    return 0;
  const MipSolution *ms = ctx->work_model ? ctx->work_model->pMipSolution : nullptr;
  // An incumbent vector shorter than the column count is refused, because it is indexed by column
  // below.
  const double *xInc = ms && ms->padX && ms->nXLen >= lp.nCols ? ms->padX : nullptr;
  if (!xInc) return 0;
  int count = 0;
  for (int b = 0; b < nb; ++b) {
    if (ctx->cur_tree != -1 && b != ctx->cur_tree) continue;
    if (ctx->tree_type[b] != 3 && ctx->tree_type[b] != 4) continue;
    const double G = std::fabs(ctx->block_lp_obj[b] - ctx->block_best_obj[b]);
    // Stored ahead of the skips below, so the gap is recorded even when the block is empty or its
    // gap is too small to use.
    if (ctx->block_gap) ctx->block_gap[b] = G;
    const int first = b == 0 ? 0 : ctx->tree_ends[b - 1], last = ctx->tree_ends[b];
    if (G < (std::fabs(ctx->block_best_obj[b]) + 1.0) * ctx->rel_opt_tol / 10.0 || last <= first) continue;
    // The gap is padded so that rounding cannot cut too deep: G = 2 and scale = 0.01 give 2.02.
    const double limit = std::max(1.0, G) * scale + G;
    for (int p = first; p < last; ++p) {
      const int j = ctx->tree_cols[p];
      if (j < 0 || j >= lp.nCols || ctx->ipdata.colToInt[j] >= 0) continue;
      const double d = ctx->block_redcost[j];
      const double w = ub[j] - lb[j];
      // Since fc is at most 0.99, passing the last test means limit / (0.99 * |d|) is shorter than
      // w, so the new bound lands strictly between the old ones.
      if (d == 0.0 || lb[j] == ub[j] || !(std::fabs(d) * w > G) || !(std::fabs(d) * fc * w > limit)) continue;
      if (d < 0.0) {
        // A negative reduced cost holds the column at its upper bound, so the distance is measured
        // down from there. With d = -4, limit = 2.02 and ub = 10 the lower bound becomes about
        // 9.49.
        const double v = ub[j] + limit / (0.99 * d);
        if (std::fabs(v) < 1e8 && v < xInc[j] - ctx->feas_tol) count += set_lb(ctx, lb, j, v);
      } else {
        const double v = lb[j] + limit / (0.99 * d);
        if (std::fabs(v) < 1e8 && v > xInc[j] + ctx->feas_tol) count += set_ub(ctx, ub, j, v);
      }
    }
  }
  return count;
}

}  // namespace

// Returns the number of bound moves, not of columns: the passes run one after another on the same
// arrays, so a column may be counted more than once.
int prop_redcost_tighten(BnbContext *ctx, double *lb, double *ub) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  const double s = lp.objSign;
  const bool incumbent = ctx->bnb_status == 3, cutoff = ctx->use_cutoff > 0;
  const bool blockMode = ctx->blocks_with_incumbent > 0;
  if (!blockMode && !incumbent && !cutoff && (lp.objCount > 0 || lp.nonlinearMarked)) return 0;
  const double f = ctx->redcost_fix_cutoff;
  if (!ctx->root_redcost_valid || !ctx->root_redcost || !(f > 0.0) || (lp.nonlinearMarked && !lp.convex))
    return 0;
  // The objective limit in the model's sense.
  bool haveR = false;
  double R = 0.0;
  // With no objective terms every feasible point has the value objConstant, so an incumbent fixes
  // the limit there.
  if (lp.objCount == 0 && !lp.nonlinearMarked) {
    if (incumbent) haveR = true, R = lp.objConstant;
    else if (cutoff) haveR = true, R = ctx->cutoff_value;
  } else if (incumbent) {
    // incumbent_val already carries the factor objSign while cutoff_value does not, so they are
    // compared after multiplying the cutoff by s. With s = -1, incumbent_val = -50 and cutoff 60,
    // b becomes -60 and R is 60.
    double b = ctx->incumbent_val;
    if (cutoff && ctx->cutoff_value * s <= b) b = ctx->cutoff_value * s;
    haveR = true;
    R = b * s;
  } else if (cutoff) {
    haveR = true;
    R = ctx->cutoff_value;
  }
  // Stays between 1e-5 and 0.1. A root_lp_obj of 1e6 with 99 columns gives 1e-5 * sqrt(1e4) =
  // 1e-3.
  const double scale = std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (n + 1.0))));
  double fc = std::min(f, 0.99);
  if (fc == 0.0) return 0;
  double gap = 0.0;
  if (haveR) {
    gap = std::fabs(R - ctx->root_lp_objective);
    const double rel = gap / (std::fabs(R) + 1.0);
    // The smaller the relative gap, the smaller fc and the wider a column must be before it is
    // tightened. R = 100 against a root value of 99.5 gives rel of about 0.005 and q = 0.95, or
    // 0.75 with nonlinear terms.
    double q = rel < 1e-4 ? 0.85 : rel < 1e-3 ? 0.9 : rel < 0.01 ? 0.95 : 0.99;
    if (lp.nonlinearMarked && q >= 0.3) q -= 0.2;
    fc = std::min(f, q);
  }
  // Blocks are measured against their own gaps, so this pass also works when no overall limit
  // exists.
  int count = blockMode ? block_tighten(ctx, lb, ub, scale, fc) : 0;
  if (!haveR) return count;
  const double limit = std::max(1.0, gap) * scale + gap;
  const double *rc0 = ctx->root_redcost;
  // Columns switched on by binaries: turning the switch on costs its reduced cost.
  if (ctx->bin_link && fc > 0.0) {
    for (int j = 0; j < n; ++j) {
      if (ctx->ipdata.colToInt[j] >= 0 || !in_block(ctx, j) || lb[j] == ub[j] || lb[j] != 0.0) continue;
      const double rc = rc0[j] * s;
      // Links are one-based literals whose sign is dropped here: after subtracting 1, values below
      // n name a column at one, and n to 2n - 1 the complement of column k - n.
      const int p = std::abs(ctx->bin_link[j]);
      if (!(rc >= 0.0) || p < 1 || p > 2 * n) continue;
      double e = gap;
      const int lits[2] = {p - 1, ctx->root.binLink2 ? std::abs(ctx->root.binLink2[j]) - 1 : -1};
      for (int t = 0; t < 2; ++t) {
        const int k = lits[t];
        if (k < 0 || k >= 2 * n) continue;
        // A literal charges the gap only if its reduced cost opposes the value it needs: positive
        // for a column at one, negative for a complement.
        if (k < n && s * rc0[k] > scale) e -= std::fabs(rc0[k]);
        else if (k >= n && s * rc0[k - n] < -scale) e -= std::fabs(rc0[k - n]);
      }
      // If neither switch had a cost, e is unchanged and the column is left to the other passes.
      if (e == gap || ub[j] >= 1e30) continue;
      if ((ub[j] - lb[j]) * rc > e && rc * fc * (ub[j] - lb[j]) > limit) {
        const double v = lb[j] + limit / (0.99 * rc);
        if (std::fabs(v) < 1e8) count += set_ub(ctx, ub, j, v);
      }
    }
  }
  // Cost estimates of the branching scores.
  if (ctx->up_score && ctx->down_score && fc > 0.0) {
    const double small = std::max(1e-5, ctx->feas_tol);
    for (int j = 0; j < n; ++j) {
      if (ctx->ipdata.colToInt[j] >= 0 || !in_block(ctx, j) || lb[j] == ub[j]) continue;
      const double up = ctx->up_score[j], dn = ctx->down_score[j];
      // The score of larger magnitude is kept with its sign, which decides below which bound
      // moves.
      const double e = std::fabs(up) > std::fabs(dn) ? up : dn;
      if (!(std::fabs(e) > small) || lb[j] <= -1e30 || ub[j] >= 1e30) continue;
      const double w = ub[j] - lb[j];
      if (!(std::fabs(e) * w > gap) || !(std::fabs(e) * fc * w > limit)) continue;
      // A negative estimate measures from the upper bound and raises the lower one; a positive
      // estimate does the reverse.
      const double t = limit / (0.99 * e) + (e < 0 ? ub[j] : lb[j]);
      if (!(std::fabs(t) < 1e8)) continue;
      const double tp = std::max(lb[j], t);
      count += e < 0 ? set_lb(ctx, lb, j, tp) : set_ub(ctx, ub, j, tp);
    }
  }
  return count;
}

// Example: in 3x + 5y - z >= 0 with x <= 4, y <= 2, all lower bounds zero and the switches of x
// and y in one set row, the groups are 12 and 10. Only one can be on, so z <= 12 instead of 22.
int prop_clique_group_tighten(BnbContext *ctx, double *lb, double *ub, double *work) {
  const BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  if (!ctx->col_set_row || ctx->root.nGub == 0 || !ctx->bin_link || !work) return 0;
  const double tolA = std::max(1e-5, ctx->feas_tol);
  const int m = std::min(lp.nRows, static_cast<int>(lp.rowMatrix.size()));
  std::vector<int> slot(static_cast<size_t>(n), 0);  // 1 + slot of a literal
  std::vector<int> used;
  bool changed = false;
  // The zero lower bound matters: a group that is switched off then contributes exactly nothing.
  auto switched = [&](int j) { return ctx->bin_link[j] != 0 && lb[j] == 0.0; };
  // The set row of literal k (reduced below 2n), or -1.
  auto set_row_of = [&](int k) {
    if (k >= 2 * n) k -= 2 * n;
    if (k < n) return ctx->col_set_row[k] > 0 ? ctx->col_set_row[k] - 1 : -1;
    if (k < 2 * n) return ctx->col_set_row[k - n] < 0 ? -ctx->col_set_row[k - n] - 1 : -1;
    return -1;
  };
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    // prop_apply_row_changes clears flag 0x10000 on rows that gain a coefficient, so those are
    // passed over until it is set again.
    if (!(lp.rowFlags[i] & 0x10000u) ||
        !(cls == 9 || cls == 16 || cls == 24 || cls == 25 || cls == 28 || cls == 33))
      continue;
    // Becomes the right-hand side less the row's activity at its finite lower bounds, fixed
    // columns included. Only upper bounds change in this function, so r stays valid for both
    // sides.
    double r = ctx->row_rhs[i];
    int p = 0, nn = 0, ps = 0, ns = 0;
    bool posFinite = true, negFinite = true;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (lb[j] >= -1e28) r -= e.value * lb[j];
      else (e.value > 0 ? posFinite : negFinite) = false;
      if (lb[j] == ub[j]) continue;
      if (e.value > 0) {
        ++p;
        ps += switched(j);
      } else {
        ++nn;
        ns += switched(j);
      }
    }
    for (int side = 0; side < 2; ++side) {
      const double sg = side == 0 ? 1.0 : -1.0;  // the switched side: a > 0, then a <= 0
      const int cnt = side == 0 ? p : nn, scnt = side == 0 ? ps : ns;
      const bool senseOk = side == 0 ? lp.rowSense[i] < 1 : lp.rowSense[i] >= 0;
      // The columns being bounded are assumed to sit at their lower bounds, except the one in
      // hand, so an infinite one among them rules the side out.
      const bool otherFinite = side == 0 ? negFinite : posFinite;
      if (cnt < 2 || scnt != cnt || !senseOk || !otherFinite) continue;
      // Every switched entry must resolve to one set row; the groups are its literals.
      int group = -2;
      bool ok = true;
      std::vector<double> sums;
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int j = e.index;
        if (lb[j] == ub[j] || (side == 0 ? !(e.value > 0) : e.value > 0)) continue;
        const int k = std::abs(ctx->bin_link[j]) - 1;
        const int g = k >= 0 ? set_row_of(k) : -1;
        if (g < 0 || (group != -2 && g != group)) {
          ok = false;
          break;
        }
        group = g;
        if (ub[j] > 1e28) {
          ok = false;
          break;
        }
        const int lit = k >= 2 * n ? k - 2 * n : k;
        const int col = lit < n ? lit : lit - n;
        // Indexing by column is enough: col_set_row has one sign per column, so set_row_of accepts
        // only one of its two literals.
        if (slot[static_cast<size_t>(col)] == 0) {
          sums.push_back(0.0);
          slot[static_cast<size_t>(col)] = static_cast<int>(sums.size());
          used.push_back(col);
        }
        sums[static_cast<size_t>(slot[static_cast<size_t>(col)] - 1)] += sg * e.value * ub[j];
      }
      // Cleared before the ok test, so an abandoned side leaves no slots behind for the next one.
      for (int c : used) slot[static_cast<size_t>(c)] = 0;
      used.clear();
      // A single group has its whole sum as maximum, which gains nothing over the plain activity
      // bound.
      if (!ok || sums.size() < 2) continue;
      const double M = std::max(0.0, *std::max_element(sums.begin(), sums.end()));
      // The entries of the other side: only the largest group can contribute.
      for (const BbEntry &e : lp.rowMatrix[i]) {
        const int j = e.index;
        const double a = e.value;
        if (lb[j] == ub[j] || (side == 0 ? !(a < 0) : !(a > 0))) continue;
        const double u = side == 0 ? (r - M) / a + lb[j] : (r + M) / a + lb[j];
        if (!(ub[j] > u + tolA)) continue;
        const int k = ip.colToInt[j];
        if (k < 0) {
          prop_ub_changed(&ctx->lpdata, j, ub[j], u);
          ub[j] = u;
          changed = true;
        } else {
          // Rounds down to a whole step from the lower bound, with int_tol absorbing noise: for lb
          // = 0, u = 3.7 gives 3, while a u just under 4 by less than int_tol gives 4.
          const double v = lb[j] + std::trunc(ctx->int_tol - lb[j] + u);
          if (v < ip.intUpper[k]) {
            const int iv = static_cast<int>(v);
            // The integer copy and ub must move together, and the call must see the old intUpper
            // first.
            prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], iv);
            ip.intUpper[k] = iv;
            ub[j] = v;
            changed = true;
          }
        }
      }
    }
  }
  return changed ? 1 : 0;
}
