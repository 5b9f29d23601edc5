// The LP re-solve around a fresh incumbent: every integer column is fixed at its
// incumbent value and the relaxation re-solved, so that the continuous columns settle
// at their best; then, when the integer columns can be moved one at a time, a short
// local search moves single columns to their other bound by reduced cost and keeps the
// moves that do not make the objective worse.  Bounds and basis are put back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/heur/heur.h"
#include "mip/heur/pump/pump.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

// Tests one column's move alone, with slack meaning right-hand side minus activity: coefficient 2,
// slack 1 and a move from 0 to 1 leave -1, which breaks an L row. An equality or flagged row
// refuses the move outright. Several moves in a row need the slacks updated between calls.
int heu_fp_move_keeps_rows(const BnbContext *ctx, int j, double v, const double *x,
                           const double *slack, double tol) {
  const BbLpData &lp = ctx->lpdata;
  int ok = 1;
  prop_for_column(&lp, j, [&](int i, double a) {
    // Returning leaves only the current entry, not the column walk, so this guard skips the
    // remaining entries after a failure.
    if (!ok) return;
    const int s = lp.rowSense[i];
    if (s == BB_SENSE_N) return;
    if (s == BB_SENSE_E || (fp_row_flags(ctx, i) & 0x20u)) {
      ok = 0;
      return;
    }
    const double e = slack[i] - a * (v - x[j]);
    if ((s == BB_SENSE_L && e < -tol) || (s == BB_SENSE_G && e > tol)) ok = 0;
  });
  return ok;
}

namespace {

// std::round sends halves away from zero; here 2.5 becomes 2 and -2.5 becomes -2, while 2.6 still
// becomes 3.
double round_half_to_zero(double v) {
  const double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) return std::trunc(v);
  return r;
}

void solve(BnbContext *ctx, int *st, double timeLimit, double *W, int useCutoff, int site) {
  int viol = 0;
  bnb_solve_relaxation(ctx, st, timeLimit, -1, 4, W, 0, &viol, 0, mip_best_bound(ctx), useCutoff,
                       site);
}

}  // namespace

int heu_fp_incumbent_resolve(BnbContext *ctx, double timeLimit, int basisFlag, int *out,
                             int *I, double *W, int sizeI, int sizeW) {
  *out = 0;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows, nInt = ip.nIntCols;
  KXmodel w = ctx->work_model;
  MipSolution *ms = w->pMipSolution;
  // 1.
  if (sizeI < 2 * nInt || sizeW <= m + 2 * n || (ctx->bnb_status != 3 && ctx->bnb_status != 5) ||
      !ms || !ms->padX)
    return 0;
  // 2.
  int Cc = 0, Ku = 0, Ka = 0, K1 = 0;
  // Columns with equal bounds are left out, so the counts describe what can really move: costed
  // continuous columns, integer columns, and among these the locked classes and those with a
  // single row entry.
  for (int j = 0; j < n; ++j) {
    if (ctx->col_lb[j] == ctx->col_ub[j]) continue;
    if (fp_int_index(ctx, j) < 0) {
      if (std::fabs(w->padC[j]) > FP_CUT_TOL) ++Cc;
      continue;
    }
    ++Ku;
    if (fp_locked_class(fp_class(ctx, j))) ++Ka;
    if (prop_col_length(&lp, j) == 1) ++K1;
  }
  // With the integers fixed and no movable continuous column carrying a cost, the re-solve could
  // not change the objective.
  if (Cc == 0) return 0;
  // 3.
  int *cur = I, *cur2 = I + nInt;
  for (int k = 0; k < nInt; ++k) {
    const int j = fp_col(ctx, k);
    double v = round_half_to_zero(ms->padX[j]);
    // The value is clamped to the bounds and then to a range that fits an int, because converting
    // an out-of-range double is undefined.
    v = std::min(std::max(v, ctx->col_lb[j]), ctx->col_ub[j]);
    const int iv = v <= -2147483646.0 ? -2147483646 : v >= 2147483645.0 ? 2147483645 : static_cast<int>(v);
    cur[k] = cur2[k] = iv;
  }
  // 4.
  int pool = 0;
  // The basis also covers the pool rows, so the row arrays are sized by m + pool.
  pool_get_count(w, &pool, nullptr);
  std::vector<int> colB0, rowB0, colB1, rowB1;
  if (basisFlag) {
    if (static_cast<long long>(sizeI) - 2LL * nInt < 2LL * (n + m + pool)) return 0;
    colB0.assign(static_cast<size_t>(n), 0);
    rowB0.assign(static_cast<size_t>(m + pool) + 1, 0);
    // This is the last early return, and it comes before any bound is changed, so there is nothing
    // to put back.
    if (KXgetBasis(w, colB0.data(), rowB0.data()) != 0) return 0;
    colB1 = colB0;
    rowB1 = rowB0;
  }
  const int *refL = ip.intLower, *refU = ip.intUpper;
  // 5.
  heu_reset_int_bounds(ctx, refL, refU, cur, cur, nullptr, nullptr);
  // 6.
  const int savedMethod = ctx->re_opt;
  if (ctx->top_opt == 3 && 2 * nInt < n) ctx->re_opt = 3;
  int st = 0;
  // The cutoff is used exactly when no local search can follow. The search needs an optimal LP to
  // start from even if that LP is no better than the incumbent.
  solve(ctx, &st, timeLimit, W, (Ka == 0 && K1 != Ku) ? 1 : 0, 351);
  ctx->re_opt = savedMethod;
  const double s = lp.objSign;
  int ret = 0;
  NodeLpSolution rec{};
  rec.n = n;
  rec.m = m;
  // The record owns no memory: x, slacks and reduced costs are consecutive slices of W, which
  // solve() is also given, so they must be fetched again after each solve.
  rec.x = W;
  rec.slacks = W + n;
  rec.reduced_costs = W + n + m;
  std::vector<char> mark(static_cast<size_t>(nInt), 0);
  auto offer = [&](double z) {
    int stored = 0;
    const int os = heu_fp_offer(ctx, rec.x, z, 4, &stored);
    ret = os == KXERR_USER_INTERRUPT ? KXERR_USER_INTERRUPT : stored;
  };
  // colB1 and rowB1 follow the last kept LP, for undoing one move; colB0 and rowB0 keep the basis
  // on entry for the final restore.
  auto save_basis = [&]() {
    if (basisFlag) (void)KXgetBasis(w, colB1.data(), rowB1.data());
  };
  bool goOn = false;
  // 7.
  if (st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) {
    save_basis();
    double z = 0.0;
    (void)KXgetInfo(w, KX_DINFO_POBJ, &z);
    if (s * z < s * ctx->incumbent_obj && cut_fetch_lp_solution(&rec, ctx, 0, nullptr) == 0) offer(z);
    goOn = ret != KXERR_USER_INTERRUPT;
  } else if (st == KXERR_USER_INTERRUPT) {
    ret = KXERR_USER_INTERRUPT;
  }
  // 8. Local search.
  int undone = 0;
  if (goOn && (K1 == Ku || Ka > 0)) {
    for (;;) {
      // 9.
      if (KXgetReducedCosts(w, rec.reduced_costs) != 0) break;
      int best1 = -1, best2 = -1, cnt2 = 0;
      double br = 0.0, bq = 0.0, br2 = 0.0;
      (void)KXgetPrimalSolution(w, rec.x);
      if (w->pSolution && w->pSolution->padS)
        for (int i = 0; i < m; ++i) rec.slacks[i] = w->pSolution->padS[i];
      for (int k = 0; k < nInt; ++k) {
        const int j = fp_col(ctx, k);
        if (mark[k] || !fp_locked_class(fp_class(ctx, j))) continue;
        const double r = s * rec.reduced_costs[j];
        // A move is worth trying when the reduced cost, signed for minimisation, promises a gain
        // away from the bound the column sits at. A column strictly between its bounds meets
        // neither test.
        const bool atLo = refL[k] == cur[k] && r < -1e-5, atUp = refU[k] == cur[k] && r > 1e-5;
        if ((!atLo && !atUp) || refL[k] == refU[k]) continue;
        const int len = prop_col_length(&lp, j);
        if (len == 1) {
          int row = -1;
          double a = 0.0;
          prop_for_column(&lp, j, [&](int i, double v) {
            row = i;
            a = v;
          });
          const double e = row >= 0 ? rec.slacks[row] : 0.0;
          if (std::fabs(e) <= 0.001 || a == 0.0) continue;
          // The step at which the column's single row would run out of slack: slack 6 with
          // coefficient 2 gives 3. Rows with almost no slack were skipped above.
          const double q = std::fabs(e / a);
          const bool take = best1 < 0 || r > 2.0 * br + 1e-5 || (r > br && q > bq) ||
                            (3.0 * std::fabs(r) > 2.0 * std::fabs(br) && q > bq + 0.01);
          if (take) {
            best1 = k;
            br = std::fabs(r);
            bq = q;
          }
        } else {
          const bool take = best2 < 0 || r > br2 + 1e-5 || (std::fabs(r - br2) < 1e-5 && len < cnt2);
          if (take) {
            best2 = k;
            br2 = r;
            cnt2 = len;
          }
        }
      }
      // A single-entry column is preferred to a longer one whenever one qualifies.
      const int k = best1 >= 0 ? best1 : best2;
      if (k < 0) break;
      // 10.
      const int j = fp_col(ctx, k);
      // The column jumps the full range: with bounds 0 and 5 and a current value of 0 it is fixed
      // at 5.
      const int nv = refL[k] == cur[k] ? refU[k] : refL[k];
      const int old = cur[k];
      cur[k] = cur2[k] = nv;
      double v = nv;
      (void)KXmodifyLowerBounds(w, 1, &j, &v);
      (void)KXmodifyUpperBounds(w, 1, &j, &v);
      // 11.
      solve(ctx, &st, timeLimit, W, 1, 352);
      // The host's stop ends the search and is what the call reports, after the point
      // an earlier step offered.
      if (st == KXERR_USER_INTERRUPT) {
        // Leaving by break rather than return still runs the restore in step 16.
        ret = KXERR_USER_INTERRUPT;
        break;
      }
      double z = 0.0;
      bool undo = st == RELAX_CUTOFF || st == RELAX_INFEASIBLE;
      if (st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) {
        (void)KXgetInfo(w, KX_DINFO_POBJ, &z);
        // A result equal to the incumbent within the tolerance is kept; only a worse one is
        // undone.
        if (s * z > s * ctx->incumbent_obj + ctx->rel_opt_tol) undo = true;
      } else if (!undo) {
        break;
      }
      if (!undo) {
        // 13.
        save_basis();
        if (KXgetReducedCosts(w, rec.reduced_costs) != 0) break;
        if (cut_fetch_lp_solution(&rec, ctx, 0, nullptr) != 0) break;
        z = rec.objective;
        double est = z;
        std::vector<int> moves;
        // Only moves between 0 and 1 inside the column's own bounds: a general integer
        // column at 1 with lower bound 1 may not go to 0, and the rows it is checked
        // against were strengthened for the column's bounds and say nothing outside them.
        for (int q = 0; q < nInt; ++q) {
          const int c = fp_col(ctx, q), cls = fp_class(ctx, c);
          const double cost = w->padC[c];
          if (refL[q] > 0 || refU[q] < 1) continue;
          // Each move is checked alone against the same slacks, so the estimate is optimistic: two
          // columns may both count on one row's last unit of slack.
          if ((cls == 4 || cls == 22) && rec.x[c] == 1.0 && s * cost > 0.0 &&
              heu_fp_move_keeps_rows(ctx, c, 0.0, rec.x, rec.slacks, FP_ZERO_TOL)) {
            est -= cost * rec.x[c];
            moves.push_back(q);
          } else if ((cls == 3 || cls == 21) && rec.x[c] == 0.0 && s * cost < 0.0 &&
                     heu_fp_move_keeps_rows(ctx, c, 1.0, rec.x, rec.slacks, FP_ZERO_TOL)) {
            est += cost;
            moves.push_back(q);
          }
        }
        if (!(s * est < s * ctx->incumbent_obj)) break;
        // 14.
        for (int q : moves) {
          const int c = fp_col(ctx, q);
          const double to = rec.x[c] == 1.0 ? 0.0 : 1.0;
          // Earlier moves in this list may have used up the slack, so each is tested again on the
          // updated rows.
          if (!heu_fp_move_keeps_rows(ctx, c, to, rec.x, rec.slacks, FP_ZERO_TOL)) continue;
          // Slacks and objective are updated while rec.x still holds the old value; setting x
          // first would make both differences zero.
          prop_for_column(&lp, c, [&](int i, double a) { rec.slacks[i] -= a * (to - rec.x[c]); });
          z += w->padC[c] * (to - rec.x[c]);
          rec.x[c] = to;
          const int iv = static_cast<int>(to);
          cur[q] = cur2[q] = iv;
          (void)KXmodifyLowerBounds(w, 1, &c, &to);
          (void)KXmodifyUpperBounds(w, 1, &c, &to);
        }
        offer(z);
        if (ret == KXERR_USER_INTERRUPT) break;
        undone = 0;
        continue;
      }
      // 15.
      if (basisFlag) (void)KXloadBasis(w, colB1.data(), rowB1.data());
      // Counts refusals in succession, as a kept and offered move resets it; the eleventh ends the
      // search. The mark stops this column from being tried again.
      ++undone;
      mark[k] = 1;
      cur[k] = cur2[k] = old;
      v = old;
      (void)KXmodifyLowerBounds(w, 1, &j, &v);
      (void)KXmodifyUpperBounds(w, 1, &j, &v);
      if (undone >= 11) break;
    }
  }
  // 16.
  heu_reset_int_bounds(ctx, cur, cur, refL, refU, nullptr, nullptr);
  if (basisFlag) {
    (void)KXloadBasis(w, colB0.data(), rowB0.data());
    ctx->lp_solution_valid = 1;
  }
  return ret;
}
