// The evaluation order of strong-branching candidates: an ordering score from the
// pseudo-cost estimates, the objective coefficient and the fractionality, scaled by
// the gap to the objective cutoff.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mip/tree/strong_branch.h"
#include "model/model.h"

// Gives each candidate one score from its estimated down and up losses, its objective coefficient
// and its distance to the two neighbouring integers, then sorts by it. The result in order holds
// positions into the candidate arrays, not column numbers. branch_order_candidates chooses the
// divisor G and passes it here; G must be positive, and each column must have an integer index,
// since i is used unchecked.
void branch_order_by_estimate(int n, const double *fraction, const int *column, const int *floor,
                              BnbContext *ctx, int *order, double G, int start, double z) {
  if (n <= 0) return;
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign, zs = ctx->incumbent_val;
  const double H = zs < 1e30 ? std::fabs(zs - s * z) : 1e30;
  const double w1 = ctx->pc_weight_1, w2 = ctx->pc_weight_2, wm = std::max(w1, w2);
  const int rule = ctx->pseudocost_rule;
  std::vector<std::pair<int, float>> pairs(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int j = column[k], i = ip.colToInt[j];
    const double f = fraction[k];
    double dn = f, up = 1.0 - f;
    const unsigned cf = j < static_cast<int>(lp.colFlags.size()) ? lp.colFlags[j] : 0u;
    if (cf & 0x800u) {
      dn += 0.5;
      up += 0.5;
    }
    double D = (ip.costScoreB ? ip.costScoreB[i] : 0.0f) * dn;
    double U = (ip.costScoreA ? ip.costScoreA[i] : 0.0f) * up;
    double lo = std::min(D, U);
    const double hi = std::max(D, U);
    const double c = ctx->work_model->padC[j] * s;
    double r = 1.0;
    bool big = false;
    if (zs < 1e30 && !(cf & 0x10u)) {
      // Objective loss of rounding in the costly direction: with c = 4 and f = 0.25, rounding up
      // loses 3. At H = 1 that exceeds 2H, so r = 3 and the final score is multiplied by 30;
      // beyond 8H both estimates also take the larger value.
      const double move = c > 0.0 ? std::fabs(c * up) : c < 0.0 ? std::fabs(c * dn) : 0.0;
      if (move > 2.0 * H) {
        big = true;
        r = move / H;
        if (move > 8.0 * H) D = U = lo = hi;
      }
    }
    double t = c >= 0.0 ? 0.5 * c * dn : -0.5 * c * up;
    double g = 1.0;
    if (cf & 0x10u) {
      t += 10.0 * lo;
      g = 10.0;
    }
    double score;
    if (rule == 1 || rule == 2) {
      score = 0.48 * wm * std::min(dn, up) / 100.0 + w1 * hi / G + w2 * lo / G;
    } else {
      score = 0.48 * wm * std::min(dn, up) + w1 * hi / G + w2 * lo / G + 0.1 * wm * t / G;
      if (hi > G / 2.0) score += w2 * hi / G;
      if (ip.intUpper[i] - 1 == ip.intLower[i]) score += 0.048 * w1 * std::max(dn, up);
      const double avg = (D + U) / 2.0;
      // Rewards balanced estimates: 1 and 5 pass (0.3 * 3 = 0.9), 1 and 9 do not (0.3 * 5 = 1.5).
      // The test on wm keeps the division defined.
      if (D > 0.3 * avg && U > 0.3 * avg && wm > 0.0) score += (18.75 * avg / G) / wm;
      // The required distance from an integer grows with the value: 0.0005 at floor 0, 0.05 at
      // floor 99.
      if (std::fabs(floor[k] + 1.0) * 5e-4 < std::min(f, 1.0 - f)) score *= 18.75;
      const short cls = j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
      if (cls == 3 || cls == 4) score *= 0.9995;
    }
    score *= g;
    if (big) score *= 10.0 * r;
    pairs[static_cast<size_t>(k)] = {k, static_cast<float>(score)};
  }
  if (start < 0) start = 0;
  // Entries before start keep their input places, and equal scores keep their input order.
  if (start < n)
    std::stable_sort(pairs.begin() + start, pairs.end(),
                     [](const std::pair<int, float> &a, const std::pair<int, float> &b) {
                       return a.second > b.second;
                     });
  for (int k = 0; k < n; ++k) order[k] = pairs[static_cast<size_t>(k)].first;
}

void branch_order_candidates(int n, const double *fraction, const int *column, const int *floor,
                             BnbContext *ctx, int *order, double z, int start) {
  const double s = ctx->lpdata.objSign, zs = ctx->incumbent_val;
  // The lower limit 1e-4 keeps the divisions by G finite when the node's objective meets the
  // incumbent.
  const double G = zs < 1e30 && ctx->bnb_status == 3 ? std::max(std::fabs(s * z - zs), 1e-4) : 1.0;
  branch_order_by_estimate(n, fraction, column, floor, ctx, order, G, start, z);
}
