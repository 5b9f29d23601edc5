// The threshold pass of the fix-and-solve selection: free integer columns are fixed at
// their relaxation values in score order while their score passes a threshold that is
// lowered round by round, with rules by column class; the remaining bounds are
// tightened from the rows after each round that fixed something.  A front pass over
// the weakly scored columns may follow.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/tree_fixing.h"
#include "mip/prop/propagate.h"

namespace {

// Without a.cutoff the fixing passes put a column of these classes at its truncated relaxation
// value; its score then matters only in walk, which skips a zero score.
bool up_class(int c) { return c == 3 || c == 17 || c == 21; }
// The mirror of up_class: without a.cutoff such a column goes to its upper bound, and only when
// the relaxation value truncates or rounds to it.
bool down_class(int c) { return c == 4 || c == 18 || c == 22; }

// F is the running count of fixed integer columns: fix raises it and the stop tests read it. list
// holds slots of the integer arrays, not column numbers, and is built once, so an entry may be
// fixed by the time a walk meets it. The arguments are held by reference and must outlive the
// object.
struct Pass {
  BnbContext *ctx;
  const HeuThresholdArgs &a;
  int nInt, n, m, G1;
  int F = 0;
  int *queue = nullptr;
  std::vector<int> list = {};
  int front = 0, total = 0;

  // Fixes column j (slot k) at value and runs the implication step.  countFirst: the
  // fixing counts even when the implication step fails.  False when it failed.
  bool fix(int j, int k, int value, bool countFirst) {
    // The value must lie within the current bounds; the callers pass one of the bounds or clamp
    // first.
    heu_set_int_lower(ctx, k, value);
    heu_set_int_upper(ctx, k, value);
    if (countFirst) ++F;
    const int r = heu_fix_binary_implied(ctx, j, a.savedLower, a.savedUpper, queue, a.x, 0);
    // The column stays fixed after a failure. With countFirst false, F leaves it out until the
    // next heu_count_fixed.
    if (r < 0) return false;
    *a.impliedCount += r;
    F += r + (countFirst ? 0 : 1);
    return true;
  }

  // Walks the part after the front from its end backwards, ignoring scores and
  // reference points.
  void front_pass() {
    const BbIpData &ip = ctx->ipdata;
    F = heu_count_fixed(ctx, nullptr, nullptr);
    // The list runs from larger to smaller scores, so going backwards takes the weakest columns
    // first.
    for (int p = total - 1; p >= front; --p) {
      const int k = list[static_cast<size_t>(p)];
      if (ip.intLower[k] == ip.intUpper[k]) continue;
      const int j = ip.intCols[k];
      const int cls = ctx->lpdata.colClass[static_cast<size_t>(j)];
      const int lb = ip.intLower[k], ub = ip.intUpper[k];
      const double t = std::trunc(a.x[j]);
      bool stopTests = false, ok;
      // Truncation decides the side: with bounds 0 and 1, a value of 0.7 gives t = 0 and the
      // column is fixed at 0.
      if (up_class(cls) && t == lb) {
        ok = fix(j, k, lb, true);
        stopTests = true;
      } else if (up_class(cls)) {
        ok = fix(j, k, std::min(std::max(static_cast<int>(t), lb), ub), false);
      } else if (down_class(cls) && t == ub) {
        ok = fix(j, k, ub, true);
        // Rounding is enough here: with upper bound 1, a value of 0.6 gives trunc(1.1) = 1 and the
        // column is fixed at 1.
        stopTests = true;
      } else if (down_class(cls) && std::trunc(a.x[j] + 0.5) >= ub) {
        ok = fix(j, k, ub, false);
      } else {
        continue;
      }
      if (!ok) return;
      // Only fixings with t exactly on the bound reach the tests below; after the others the walk
      // goes on even if F has passed the target.
      if (!stopTests) continue;
      if ((F > nInt / 5 && nInt / 2 < a.classCount && nInt < m) || F > a.candLimit ||
          (nInt < 2 * F && nInt < 2 * a.classCount) || F >= a.target)
        return;
    }
  }

  // The stop tests of the rounds after an entry.
  bool stop_walk(double theta, double deltaRel) const {
    // The bigCount test does not depend on F. When it holds, each walk ends after the first entry
    // that is neither fixed nor zero-scored, so a round then handles one listed column at most.
    const int c = a.classCount;
    return F > a.candLimit || nInt < a.fixLevel * F || (nInt / 4 < a.bigCount && nInt < 1000) ||
           (a.allowance > 50.0 * theta && nInt < 2 * a.fixLevel * F) ||
           (deltaRel < 1e-4 && ctx->use_cutoff && nInt < 10 * F) || (nInt < 2 * F && nInt < 2 * c) ||
           (nInt < 3 * F && nInt < 3 * c && a.retry == 0 && nInt < 50 * m) || (nInt <= 2 * F && a.depthHint > 0) ||
           F >= a.target;
  }

  // One walk of the list at threshold theta: false when an implication step failed.
  void walk(double theta, double mu, double deltaRel) {
    const BbIpData &ip = ctx->ipdata;
    const double sigma = ctx->lpdata.objSign;
    const double tauR = std::max(ctx->feas_tol, 1e-4);
    for (int p = 0; p < total; ++p) {
      const int k = list[static_cast<size_t>(p)];
      if (ip.intLower[k] == ip.intUpper[k]) continue;
      const int j = ip.intCols[k];
      const double s = sigma * a.v[j];
      if (s == 0.0) continue;
      const double aj = std::fabs(s);
      const int cls = ctx->lpdata.colClass[static_cast<size_t>(j)];
      const int lb = ip.intLower[k], ub = ip.intUpper[k];
      const double t = std::trunc(a.x[j]);
      // G fails only when more than a tenth of the integer columns are fixed and classCount lies
      // strictly between a quarter and half of nInt, such as nInt 100, F 11, classCount 30.
      const bool G = 10 * F <= nInt || 4 * a.classCount <= nInt || nInt <= 2 * a.classCount;
      // The score must clear the threshold with a margin. With lam 1, mu 0.99 and rho 0.01, a
      // score of 1.02 fails (1.0098 against 1.01) and 1.03 passes (1.0197).
      auto strong = [&](double lam) { return aj > lam && mu * aj > lam + a.rho * std::max(1.0, lam); };
      // After the sign change by sigma, a positive score favours the lower bound and a negative
      // one the upper bound.
      const int scoreSide = s > 0 ? lb : ub;
      const bool onScoreSide = t == scoreSide;
      bool cand = false, countFirst = true;
      int value = scoreSide;
      const bool up = up_class(cls), down = down_class(cls);
      if (!up && !down) {
        cand = onScoreSide && strong(theta);
      } else if (!a.cutoff) {
        if (up && t == lb) {
          value = lb;
          cand = G;
        } else if (up) {
          value = std::min(std::max(static_cast<int>(t), lb), ub);
          cand = G || G1 == 1;
          countFirst = false;
        } else if (t == ub) {
          value = ub;
          cand = G || G1 == 1;
        } else if (std::trunc(a.x[j] + 0.5) >= ub) {
          value = ub;
          cand = G || G1 == 1;
          countFirst = false;
        }
      } else {
        const bool atSide = (up && t == lb) || (down && t == ub);
        // A class column on its own side is measured against the falling theta; on the opposite
        // side it must beat the full allowance in every round.
        cand = onScoreSide && strong(atSide ? theta : a.allowance) && (G || (s < 0 && G1 == 1));
      }
      // A column is left free when the relaxation disagrees with either given reference point by
      // more than tauR.
      if (cand && ((a.r2 && std::fabs(a.x[j] - a.r2[j]) > tauR) || (a.r1 && std::fabs(a.x[j] - a.r1[j]) > tauR)))
        cand = false;
      // A failed implication step ends this walk only; the caller still tightens and may start
      // another round.
      if (cand && !fix(j, k, value, countFirst)) return;
      if (stop_walk(theta, deltaRel)) return;
    }
  }
};

}  // namespace

void heu_fix_by_redcost_threshold(BnbContext *ctx, const HeuThresholdArgs &a) {
  BbIpData &ip = ctx->ipdata;
  Pass P{ctx, a, ip.nIntCols, ctx->lpdata.nCols, ctx->lpdata.nRows, ctx->cut_groups.grpAllIntRows};
  if (P.nInt <= 0) return;
  // The implication step needs room for one int per integer column, and the ordering one 8-byte
  // record each.
  std::vector<int> queue(static_cast<size_t>(P.nInt) + 1);
  std::vector<long long> records(static_cast<size_t>(P.nInt) + 1);
  P.queue = queue.data();
  P.list.assign(static_cast<size_t>(P.nInt), 0);
  P.F = heu_count_fixed(ctx, nullptr, nullptr);
  heu_order_by_redcost(ctx, a.v, nullptr, records.data(), P.list.data(), a.hasBasis, a.status, &P.front, &P.total);
  const int L = std::min(2 * P.n / 3, a.candLimit);
  // walk passes over zero scores, so this case goes straight to the pass that ignores them.
  if (a.vMax == 0.0) {
    P.front_pass();
    return;
  }
  const double thetaMin = std::min(a.allowance / 100.0, a.objTol + 1e-5);
  const double deltaRel = a.allowance / (std::fabs(a.zRef) + 1.0);
  const double sigma = ctx->lpdata.objSign;
  double theta = a.allowance;
  int round = 0;
  for (;;) {
    if (theta <= thetaMin || P.nInt <= a.fixLevel * P.F) break;
    ++round;
    // Taken before the recount, so columns that the running count had missed also count as
    // progress of this round.
    const int Fprev = P.F;
    P.F = heu_count_fixed(ctx, nullptr, nullptr);
    const double mu = (a.cutoff && round == 1) ? 0.9995 : 0.99;
    if (a.cutoff && round >= 2 && P.F > 0 && !ctx->is_submip && a.retry == 0 && a.lpLive == 0 &&
        theta < 1e-6 * (std::fabs(a.zRef) + 1.0))
      break;
    P.walk(theta, mu, deltaRel);
    if (P.F >= a.target) break;
    // The first round tightens even when it fixed nothing; later ones only after F has grown.
    if ((round == 1 || P.F > Fprev) && P.F < a.target) {
      int nFixed = 0;
      const int r = prop_tighten_from_rows(&ctx->lpdata, nullptr, P.nInt, ctx->int_tol, 1, sigma * ctx->best_bound,
                                           sigma * a.zRef, ip.intCols, ip.colToInt, ip.intLower, ip.intUpper,
                                           ctx->row_rhs, ctx->col_lb, ctx->col_ub, nullptr, nullptr, nullptr, &nFixed,
                                           0, 0);
      // The fixings are contradictory. The bounds stay as they are, so the caller has to restore
      // them from its saved pair.
      if (r < 0) {
        *a.empty = 1;
        *a.fixedOut = P.F;
        return;
      }
      *a.impliedCount += nFixed;
      P.F += nFixed;
    }
    // A productive round lowers theta gently, an idle one steeply: from 3 it goes to 1 after new
    // fixings, to 0.3 when idle with more than 10 fixed before, and to 0.03 otherwise.
    if (P.F > Fprev) theta /= 3.0;
    else theta /= (Fprev > 10 ? 10.0 : 100.0);
    if ((P.nInt < 2 * P.F && (theta < 1.0 || P.n > 10 * a.classCount)) ||
        (P.nInt < 10 * P.F && P.F > 100 && theta < 0.01) || P.F >= a.target)
      break;
  }
  // With at most 1000 integer columns a single fixing is enough to skip the last pass.
  if (P.F >= L || (P.F > 0 && P.nInt <= 1000) || P.F >= a.target ||
      (P.F > 50 && P.nInt < 50 * P.m &&
       ((P.n < 2 * P.F && P.n < 2 * a.classCount) ||
        (P.nInt < 3 * P.F && P.nInt < 3 * a.classCount && a.retry == 0))))
    return;
  P.front_pass();
}
