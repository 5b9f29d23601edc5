// Guided dive of the fix-and-solve runs: rounds the integer columns that the node point
// leaves nearly integral, least fractional first, with row checks and implication
// steps; gives back fixings that cut off a reference point, propagates, and re-solves
// the relaxation once when a moderate share is fixed.  A first pass that fixes too
// little loosens its threshold for a second one; an infeasible propagation restarts the
// dive with a lower limit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/heur.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"
#include "mip/node_lp_solution.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

// Distance to the nearest integer, from 0 to 0.5 for either sign: 2.7 and -2.7 both give 0.3.
double folded(double v) {
  const double f = std::fabs(v - std::trunc(v));
  return std::min(f, 1.0 - f);
}

// Rounding of x into [lo, up]: the integer part moved by one when x lies more than half
// away from it.
int round_into(double x, int lo, int up) {
  const double i = std::trunc(x);
  double r = i;
  // Both comparisons are strict, so an exact half stays at the truncated value: 2.5 gives 2, -2.5
  // gives -2 and 2.7 gives 3.
  if (x - 0.5 > i) r = i + 1;
  else if (x + 0.5 < i) r = i - 1;
  return static_cast<int>(std::min<double>(std::max<double>(r, lo), up));
}

// True when the saved bounds admitted pj but the current ones do not: saved [0,1], now [1,1] and
// pj = 0. A point already outside the saved bounds is not charged to the fixings.
bool cuts_off(const BbIpData &ip, int k, double pj, double tol, const int *L0, const int *U0) {
  if (L0[k] == ip.intLower[k] && U0[k] == ip.intUpper[k]) return false;
  const bool inSaved = pj >= L0[k] - tol && pj <= heu_int_upper_value(U0[k]) + tol;
  const bool inNow = pj >= ip.intLower[k] - tol && pj <= heu_int_upper_value(ip.intUpper[k]) + tol;
  return inSaved && !inNow;
}

}  // namespace

int heu_count_cutoff_fixings(const BnbContext *ctx, const double *p, double tol, const int *L0, const int *U0) {
  if (!p) return 0;
  const BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int k = 0; k < ip.nIntCols; ++k)
    if (cuts_off(ip, k, p[ip.intCols[k]], tol, L0, U0)) ++count;
  return count;
}

// Gives both sides back in the integer bounds and in the node's column bounds, so the two stay in
// step. The result counts columns, not bounds.
int heu_restore_cutoff_bounds(BnbContext *ctx, const double *p, double tol, const int *L0, const int *U0) {
  if (!p) return 0;
  BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (!cuts_off(ip, k, p[j], tol, L0, U0)) continue;
    if (ip.intLower[k] != L0[k]) {
      heu_set_int_lower(ctx, k, L0[k]);
      // Lower bounds of -2147483646 or less stand for minus infinity and go out as -1e30.
      const double v = L0[k] < -2147483645 ? -1e30 : static_cast<double>(L0[k]);
      (void)node_modify_lower_bounds(ctx, 1, &j, &v);
    }
    if (ip.intUpper[k] != U0[k]) {
      heu_set_int_upper(ctx, k, U0[k]);
      const double v = heu_int_upper_value(U0[k]);
      (void)node_modify_upper_bounds(ctx, 1, &j, &v);
    }
    ++count;
  }
  return count;
}

// Returns 1 only from the plain rounding path and 0 otherwise. The outcome goes through the
// pointers in a; fixings are made in the integer bounds, and the working model sees them only once
// they are pushed.
int heu_guided_dive(BnbContext *ctx, const GuidedDiveArgs &a) {
  BbIpData &ip = ctx->ipdata;
  BbLpData &lp = ctx->lpdata;
  const int N = ip.nIntCols, n = lp.nCols, m = lp.nRows;
  const int N10 = std::min(N / 10, 100), N4 = N / 4, N23 = (2 * N) / 3;
  const int *L0 = a.savedLower, *U0 = a.savedUpper;
  const double *x = a.x;
  const bool linear = ctx->is_nonlinear == 0;
  const double sigma = lp.objSign;
  std::vector<long long> records(static_cast<size_t>(N) + 1);
  std::vector<int> order(static_cast<size_t>(N) + 1), queue(static_cast<size_t>(N) + 1);
  // L is a working copy of the limit that shrinks on each restart; writeCount hands it back
  // together with the count.
  int L = *a.limit, e = a.depth, round = 0, restarts = 0, F = 0;
  double theta = a.theta, deltaMin = 1.0;
  bool retryMarked = false;
  auto writeCount = [&](int v) {
    *a.count = v;
    *a.limit = L;
  };
  auto stopBoth = [&]() {
    if (a.stop1) *a.stop1 = 1;
    if (a.stop2) *a.stop2 = 1;
  };
  // Fixes column k only when its value lies less than half a unit from a saved bound. On [0,1],
  // 0.3 goes to 0 and 0.8 to 1, while 0.5 is left free; on [0,5], 2.2 is left free as well.
  auto fixAtSaved = [&](int k, double xj) {
    const double fl = std::floor(xj);
    if (fl == L0[k] && xj - L0[k] < 0.5) {
      heu_set_int_upper(ctx, k, L0[k]);
      heu_set_int_lower(ctx, k, L0[k]);
      return true;
    }
    if (U0[k] == fl + 1 && U0[k] - xj < 0.5) {
      heu_set_int_lower(ctx, k, U0[k]);
      heu_set_int_upper(ctx, k, U0[k]);
      return true;
    }
    return false;
  };
  for (;;) {
    retryMarked = false;
    // Recounted from the bounds on each pass, so fixings made before the dive or kept from the
    // previous pass count towards the limit.
    F = heu_count_fixed(ctx, L0, U0);
    int K = 0, T = 0;
    heu_order_by_redcost(ctx, a.scores, x, records.data(), order.data(), a.hasBasis, a.colStatus, &K, &T);
    // This branch always returns, so a first pass that reaches the guided walk has at least one
    // fixing in place. A restart that leaves nothing fixed lands here too, with the lowered limit.
    if (round == 0 && F == 0) {
      // Plain rounding: the front, least fractional first, then the rest in order.
      int count = 0;
      for (int i = K - 1; i >= 0; --i) {
        const int k = order[static_cast<size_t>(i)];
        if (ip.intLower[k] != ip.intUpper[k] && fixAtSaved(k, x[ip.intCols[k]])) ++count;
      }
      // The limit and the share tests bind only here; the front above is rounded whole. With N =
      // 40 the loop ends once 10 columns are fixed.
      for (int i = K; i < T && 4 * count < N && count <= L; ++i) {
        const int k = order[static_cast<size_t>(i)];
        if (ip.intLower[k] == ip.intUpper[k] || !fixAtSaved(k, x[ip.intCols[k]])) continue;
        ++count;
        if (N < 3 * count || count >= L) break;
      }
      writeCount(count);
      return 1;
    }
    // The guided walk over the front, least fractional first.
    int c1 = 0;
    const CutRowGroups &g = ctx->cut_groups;
    const int G1 = g.rowGroups ? g.grpAllIntRows : 0;
    for (int i = K - 1; i >= 0; --i) {
      const int k = order[static_cast<size_t>(i)];
      const int j = ip.intCols[k];
      if (ip.intLower[k] == ip.intUpper[k] || heu_link_is_plain(ctx, j)) continue;
      const unsigned flags = lp.colFlags.empty() ? 0u : lp.colFlags[static_cast<size_t>(j)];
      const int nnz = static_cast<size_t>(j) < lp.colMatrix.size()
                          ? static_cast<int>(lp.colMatrix[static_cast<size_t>(j)].size())
                          : 0;
      int r = round_into(x[j], ip.intLower[k], ip.intUpper[k]);
      double delta = std::fabs(x[j] - r);
      // Halving lets cone columns pass the threshold more easily: a distance of 0.3 is judged as
      // 0.15.
      if (flags & (BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) delta *= 0.5;
      // Columns too fractional for the threshold get a second chance here; a delta of 0 makes them
      // pass the threshold test below.
      if (a.mode == -1 && folded(delta) > theta && !(flags & 8u)) {
        if (G1 == 1 && r == 1 && folded(delta) <= 0.4) {
          delta = 0.0;
        } else if (L0[k] == 0 && U0[k] == 1 && heu_implication_count(ctx, j) != 0 && nnz == 1) {
          const BbEntry &ce = lp.colMatrix[static_cast<size_t>(j)][0];
          const int row = ce.index;
          const int sense = lp.rowSense[static_cast<size_t>(row)];
          const int cls = lp.rowClass[static_cast<size_t>(row)];
          if ((sense == 1 || sense == -1) && (cls == 8 || cls == 19 || cls == 20 || cls == 21 || cls == 27)) {
            // Picks the bound at which sense * coefficient * x is smallest: sense 1 with
            // coefficient 2 gives the lower bound, with coefficient -2 the upper.
            r = sense * ce.value >= 0 ? ip.intLower[k] : ip.intUpper[k];
            delta = 0.0;
          }
        }
      }
      if (nnz == 1) ++c1;
      const bool basic = a.colStatus && a.colStatus[j] >= 0;
      const bool nonbasic = a.colStatus && a.colStatus[j] < 0;
      // Columns whose bounds already differ from the saved ones must be skipped, because release()
      // below writes the saved bounds back and would wipe out earlier tightening. Exceeding theta
      // alone does not skip a column: one of the conditions on e, extCount, F or N must hold too.
      const bool skip =
          (flags & 8u) ||
          ((!linear || nonbasic) && (!a.refSkip || std::fabs(x[j] - a.refSkip[j]) <= 1e-4) &&
           (std::fabs(a.scores[j]) >= 10 * kHeuEps1 || linear)) ||
          (folded(delta) > theta && (e >= 0 || 2LL * N <= 3LL * a.extCount || N <= 2 * F || N < 16)) ||
          ip.intLower[k] != L0[k] || ip.intUpper[k] != U0[k] || (nnz < 2 && round == 0);
      if (skip) {
        // Remembers the closest basic column that was passed over; the retry derives its looser
        // threshold from it.
        if (basic) deltaMin = std::min(deltaMin, delta);
      } else if (r == ip.intUpper[k] || r == ip.intLower[k] ||
                 (r > ip.intLower[k] && r < ip.intUpper[k] && a.fixInterior)) {
        heu_set_int_lower(ctx, k, r);
        heu_set_int_upper(ctx, k, r);
        auto release = [&]() {
          heu_set_int_lower(ctx, k, L0[k]);
          heu_set_int_upper(ctx, k, U0[k]);
          return heu_restore_set_neighbours(ctx, j, r, L0, U0);
        };
        if (heu_check_column_rows(ctx, j) != 0) {
          (void)release();
        } else {
          const int imp = heu_fix_binary_implied(ctx, j, L0, U0, queue.data(), x, 0);
          // The rows are checked again because the implied fixings may have broken one that column
          // j alone did not.
          if (imp < 0 || heu_check_column_rows(ctx, j) != 0) {
            (void)release();
            // If the rows still fail with column j released, undoing this step did not cure the
            // conflict, so the walk ends.
            if (heu_check_column_rows(ctx, j) != 0) break;
          } else {
            F += 1 + imp;
          }
        }
      }
      if (F >= L) {
        stopBoth();
        break;
      }
      const int gf = a.sizeFactor;
      // The share tests start only after some progress. With N = 100 and a size factor of 2, they
      // apply from F = 21, since 100 < 5 * 21.
      if (F > 50 || (N < 50 && F > 5) || (N >= 50 && F > 10 && N < (gf + 3) * F && gf != 0)) {
        if (N < 10 * F && !a.keepGoing && linear) {
          stopBoth();
          break;
        }
        if (!((c1 < F || 4 * F <= N || round == 0) && (N - F > 9 || 2 * F <= N) &&
              (F * std::max(2, e) <= N || linear))) {
          stopBoth();
          break;
        }
      }
    }
    // At the limit the dive returns before the cutoff repair and the propagation, leaving the
    // fixings in the integer bounds.
    if (F >= L) {
      writeCount(F);
      return 0;
    }
    // Fixings that cut off the reference point go back.
    const double tolC = std::max(kHeuEps1, 1e-6);
    const int kc = heu_count_cutoff_fixings(ctx, a.refCut, tolC, L0, U0);
    // Fixings go back only when they are less than a tenth of all: with F = 40, 3 are restored and
    // F becomes 37, but 4 are left alone.
    if (kc > 0 && 10 * kc < F && (a.kMin == 0 || a.kMin < kc)) F -= heu_restore_cutoff_bounds(ctx, a.refCut, tolC, L0, U0);
    if (F > 0 || round == 0) {
      int nFixed = 0;
      const bool useObj = std::fabs(a.objFactor) < 1e29;
      const int pr = prop_tighten_from_rows(&lp, nullptr, N, ctx->int_tol, useObj ? 1 : 0, sigma * ctx->best_bound,
                                            sigma * a.objFactor, ip.intCols, ip.colToInt, ip.intLower, ip.intUpper,
                                            ctx->row_rhs, ctx->col_lb, ctx->col_ub, nullptr, nullptr, nullptr,
                                            &nFixed, 0, 0);
      if (pr < 0) {
        if ((F <= N4 || L <= N4) && (restarts > 0 || F < 100)) {
          *a.infeasible = 1;
          *a.giveUp = 1;
          ++*a.failures;
          writeCount(F);
          return 0;
        }
        // With N = 400, F = 80 lowers the limit to 40, and F = 200 lowers it to 100. The round is
        // not advanced, so the restart repeats the same pass.
        L = 4 * F < N ? F / 2 : std::max(N4, F / 4);
        heu_pull_saved(ctx, L0, U0);
        ++restarts;
        continue;
      }
      F += nFixed;
    }
    const bool cond = a.allowResolve && (F > N10 || m < 100LL * n);
    bool resolvedNow = false;
    if (round == 0 && cond && F > 0 && F < N23) {
      // The fixings must reach the working model before the solve, which would otherwise ignore
      // them.
      heu_push_fixings(ctx, L0, U0);
      int st = 0, viol = 0;
      bnb_solve_relaxation(ctx, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 0, &viol, 0,
                           mip_best_bound(ctx), 0, 303);
      *a.resolved = 1;
      resolvedNow = true;
      if (st == 1 || st == 2) {
        if (linear && a.colStatus && heu_get_basis(ctx, ctx->work_model, a.colStatus, a.rowStatus) != 0) return 0;
        (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 0, nullptr);
        if (ctx->up_score && ctx->down_score)
          for (int q = 0; q < N; ++q) {
            const int j = ip.intCols[q];
            const double up = ctx->up_score[j], dn = ctx->down_score[j];
            // The score of larger magnitude wins and keeps its sign: up 2 and down -5 give -5. The
            // next pass orders the columns by these scores.
            a.scores[j] = std::fabs(up) >= std::fabs(dn) ? up : dn;
          }
      } else if (st == 3 || st == 10) {
        if (restarts == 0) {
          std::vector<int> idx(static_cast<size_t>(N) + 1);
          std::vector<double> val(static_cast<size_t>(N) + 1);
          // Only the working model returns to the saved bounds here; the integer bounds keep the
          // fixings, which the loops below still inspect.
          heu_reset_int_bounds(ctx, ip.intLower, ip.intUpper, L0, U0, idx.data(), val.data());
        }
        auto past = [&](int q) {
          const double xj = x[ip.intCols[q]];
          return (ip.intLower[q] > L0[q] && ip.intLower[q] > xj + a.tolCut) ||
                 (ip.intUpper[q] < U0[q] && ip.intUpper[q] < xj - a.tolCut);
        };
        int cnt = 0;
        for (int q = 0; q < N; ++q)
          if (past(q)) ++cnt;
        // Columns are released only if at least 10 fixings remain: with F = 30, a count of 20 is
        // released and 21 is not.
        if (F - cnt > 9)
          for (int q = 0; q < N; ++q) {
            if (!past(q)) continue;
            const int j = ip.intCols[q];
            // Direction 0 means the lower bound is given back and 1 the upper, the same convention
            // the release chain uses.
            const int dir = ip.intLower[q] > L0[q] && ip.intLower[q] > x[j] + a.tolCut ? 0 : 1;
            if (dir == 0) heu_set_int_lower(ctx, q, L0[q]);
            else heu_set_int_upper(ctx, q, U0[q]);
            --F;
            if (a.releaseByImplications && heu_implication_count(ctx, j) != 0)
              heu_release_set_chain(ctx, L0, U0, j, dir, &F);
          }
        *a.cutOff = 1;
        *a.infeasible = 1;
        *a.giveUp = 1;
        writeCount(F);
        return 0;
      } else {
        if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) *a.status = st;
        if (st != 50) *a.giveUp = 1;
        writeCount(F);
        return 0;
      }
    }
    // Retry decision.
    if ((F >= N23 && !resolvedNow) || (round == 0 && cond && F == 0 && N23 == 0)) {
      writeCount(F);
      return 0;
    }
    bool loosen = false;
    if (round == 0 && F == 0) {
      *a.nothingFixed = 1;
      loosen = !(10 * K <= N && 3LL * a.extCount <= 2LL * N);
    } else if (round == 0 || cond) {
      // Loosens when the front holds more than a tenth of the columns and at most 9 are fixed, as
      // with N = 100, K = 30 and F = 4.
      loosen = !(10 * K <= N || F > 9);
    }
    if (loosen) {
      retryMarked = true;
      if ((K == N && c1 < K) || (2LL * N < 3LL * a.extCount && F == 0)) {
        // A deltaMin of 0.2 gives 0.22, just enough to admit the closest skipped column, while
        // 0.05 gives 0.1. Raising e to 4 makes the threshold binding in the skip test, where e >=
        // 0 suffices.
        theta = std::max(1.1 * deltaMin, 2 * std::min(deltaMin, 0.1));
        e = std::max(e, 4);
      } else if (c1 < K) {
        theta = 2 * std::min(deltaMin, 0.1);
        if (a.a < a.b && theta <= 0.2) theta = 0.2;
      }
    }
    ++round;
    // At most two rounds run. If the second one still asks for loosening, 101 is reported in place
    // of F.
    if (!retryMarked || round >= 2) {
      writeCount(retryMarked && round >= 2 ? 101 : F);
      return 0;
    }
  }
}
