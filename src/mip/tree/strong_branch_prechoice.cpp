// The pre-choice of strong branching before any child is probed: a candidate whose
// pseudo-costs are reliable and whose estimate already decides moves to the front, and
// the dual-penalty pre-pass may decide a candidate outright or drop those whose range
// no longer straddles their floor after the penalties tightened bounds.
#include "mip/tree/strong_branch_state.h"

#include <utility>

namespace sb_detail {

bool sb_prechoice(Sb &S, int *n, int *count, int mode, int firstRound, unsigned *penaltyErr, int *allowFlag,
                  int *outcome, int *P, int *u, double *movedAtEntry, int *ret) {
  BnbContext *ctx = S.ctx;
  BbIpData &ip = ctx->ipdata;
  int *column = S.column, *floor = S.floor;
  double *fraction = S.fraction;
  const int DN = ctx->strong_branch_donum;
  *ret = -1;
  // 2. Pseudo-cost pre-choice.
  {
    const int b = branch_sb_pick_reliable(*n, column, u, fraction, floor, ctx, S.r);
    if (b >= 0) {
      double mn, mx;
      est_pair(ctx, column[b], fraction[b], &mn, &mx);
      if (S.a2 < mn || (S.hasRef && S.a1 <= mx)) {
        std::swap(column[0], column[b]);
        std::swap(fraction[0], fraction[b]);
        std::swap(floor[0], floor[b]);
        *P = 1;
      }
    }
  }
  // 3. Dual-penalty pre-pass.
  if (!ctx->no_basis_store && ctx->branch_rule < 3 && firstRound) {
    float pmin = 0.0f, pmax = 0.0f;
    int verdict = 0, changes = 0;
    int q = branch_dual_penalties(ctx, *n - *u, *u, column, floor, fraction, S.a2, mode, &pmin,
                                  &pmax, &verdict, S.node, &changes);
    if (penaltyErr && *penaltyErr) return true;
    if (changes > 0) {
      // Candidates whose range no longer straddles their floor leave the list.
      int live = 0, qNew = -1;
      bool firstKept = false;
      for (int c = 0; c < *n; ++c) {
        const int kk = ip.colToInt[column[c]];
        const int lo = ip.intLower[kk], up = ip.intUpper[kk];
        if (branchable(lo, up, floor[c], fraction[c])) {
          if (c == q) qNew = live;
          if (c == 0) firstKept = true;
          column[live] = column[c];
          fraction[live] = fraction[c];
          floor[live] = floor[c];
          ++live;
          continue;
        }
        const double xj = ctx->node_lp.x[column[c]];
        *movedAtEntry += xj <= up ? std::max(0.0, lo - xj) : xj - up;
      }
      q = qNew;
      *n = live;
      *count = live;
      S.n0 = live;
      *u = 0;
      *allowFlag = 0;
      // With nothing left, or the point moved far, the node is solved again first.
      if (*n == 0 || *movedAtEntry >= 0.5) {
        *outcome = 1;
        return true;
      }
      if (*P > 0 && !firstKept) *P = 0;
    }
    if (q >= 0 && q < *n && (mode == 2 || 2 * DN < *n)) {
      double mn = std::min(pmin, pmax), mx = std::max(pmin, pmax);
      if (S.depth > 10) est_pair(ctx, column[q], fraction[q], &mn, &mx);
      if (S.a2 < mn || (S.hasRef && S.a1 <= mx && (mode == 2 || S.a2 / 10.0 < mn))) {
        *ret = q;
        return true;
      }
      std::swap(column[*P], column[q]);
      std::swap(fraction[*P], fraction[q]);
      std::swap(floor[*P], floor[q]);
      *P += 1;
    }
  }
  return false;
}

}  // namespace sb_detail
