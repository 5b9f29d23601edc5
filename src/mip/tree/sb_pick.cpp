// The pseudo-cost pre-choice of strong branching: the candidate the pseudo-costs alone
// would pick among those observed in both directions, with the unobserved candidates
// moved to the end of the list.
#include <algorithm>
#include <cmath>

#include "mip/tree/strong_branch.h"
#include "model/model.h"

namespace {

// Distances to the integers above (du) and below (dd), the losses estimated from them (U, D),
// their minimum, maximum and mean, and the distance q to the nearest integer.
struct Est {
  double du, dd, D, U, mn, mx, avg, q;
};

Est estimates(const BnbContext *ctx, int j, int k, double fr) {
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  Est e{};
  const double fa = std::fabs(fr), g = 1.0 - fa;
  // The fraction is signed, measured from the nearest integer: -0.3 gives du 0.3 and dd 0.7, while
  // 0.3 gives du 0.7 and dd 0.3.
  e.du = fr > 0.0 ? g : fa;
  e.dd = fr > 0.0 ? fa : g;
  if (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 2048u)) {
    e.du += 0.5;
    e.dd += 0.5;
  }
  e.D = (ip.costScoreB ? ip.costScoreB[k] : 0.0f) * e.dd;
  e.U = (ip.costScoreA ? ip.costScoreA[k] : 0.0f) * e.du;
  e.mn = std::min(e.D, e.U);
  e.mx = std::max(e.D, e.U);
  e.avg = (e.D + e.U) / 2.0;
  e.q = std::min(fa, g);
  return e;
}

// The bits are those branch_sb_update_pseudocost sets, 1 for up and 2 for down. Without a mark
// array no candidate qualifies.
bool reliable(const BnbContext *ctx, int k) {
  const std::uint8_t *m = ctx->ipdata.intColMarks;
  return m && (m[k] & 1) && (m[k] & 2);
}

short col_class(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
}

// The three arrays are parallel, so they must be permuted together.
void swap3(int *c, double *f, int *b, int x, int y) {
  std::swap(c[x], c[y]);
  std::swap(f[x], f[y]);
  std::swap(b[x], b[y]);
}

// Moves the unobserved candidates to the end; the reliable part keeps [0, m).
int separate(int n, int *column, double *fraction, int *floor, const BnbContext *ctx) {
  int m = n;
  for (int k = 0; k < m;) {
    const int i = ctx->ipdata.colToInt[column[k]];
    if (i < 0 || !reliable(ctx, i)) {
      swap3(column, fraction, floor, k, m - 1);
      // k stays put because the entry swapped in from the end has not been examined yet.
      --m;
    } else {
      ++k;
    }
  }
  return m;
}

}  // namespace

// Returns a position in the reordered arrays, or -1 when no candidate is reliable. G is a divisor
// and must be positive; it scales the losses to the gap.
int branch_sb_pick_by_rule(int n, int *column, int *unreliable, double *fraction, int *floor,
                           BnbContext *ctx, double G) {
  *unreliable = 0;
  if (n < 1) return -1;
  const int m = separate(n, column, fraction, floor, ctx);
  *unreliable = n - m;
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const double wmin = ctx->pc_weight_2, wmax = ctx->pc_weight_1, wM = std::max(wmin, wmax);
  const int rule = ctx->pseudocost_rule;
  int best = -1;
  double bestScore = 0.0, phi = 1.0;
  for (int pass = 0; pass < 2; ++pass) {
    const double eps = pass == 0 ? 5e-6 : 5e-4;
    double smallestMx = 1e300;
    bool found = false;
    for (int k = 0; k < m; ++k) {
      const int j = column[k], i = ip.colToInt[j];
      const Est e = estimates(ctx, j, i, fraction[k]);
      const double c = s * ctx->work_model->padC[j];
      // Half the objective gain of moving in the improving direction, in minimisation sense: c =
      // -4 with du = 0.3 gives 0.6.
      double o = c < 0.0 ? 0.5 * e.du * (-c) : 0.5 * e.dd * c;
      if (j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 16u)) {
        phi = 10.0;
        o += 10.0 * e.mn;
      }
      double score;
      if (rule == 1 || rule == 2) {
        score = e.mn * wmin / G + std::min(e.du, e.dd) * 0.48 * wM / 100.0 + e.mx * wmax / G;
      } else {
        score = e.mn * wmin / G + std::min(e.du, e.dd) * 0.48 * wM + e.mx * wmax / G +
                (wM > 0.0 ? 0.1 * o * wM / G : 0.0);
        if ((rule == 0 || rule == 3) && ctx->incumbent_val < 1e30)
          score += 0.36 * (e.mx / G) * (e.mx / G) * wM;
        if (static_cast<double>(ip.intUpper[i]) - ip.intLower[i] > 20.0) score *= 0.99;
        if (e.mn > G && G != 1.0) score += wmax * 2.0 * e.mx / G;
        // Rewards balanced losses, the smaller being more than a ninth of the larger: 2 and 8 pass
        // (mean 5, threshold 1), 1 and 9 do not. The wM test guards the division.
        if (e.D > 0.2 * e.avg && e.U > 0.2 * e.avg && wM > 0.0) score += e.avg * 18.75 / G / wM;
        // The tolerance grows with the value's size: floor 9999 in the first pass requires a
        // distance above 0.05.
        if (e.q > std::fabs(floor[k] + 1.0) * eps) score *= pass == 0 ? 1.1 : wM;
        const short cls = col_class(ctx, j);
        if (cls == 3 || cls == 4) score *= 0.9995;
      }
      score *= phi;
      found = true;
      smallestMx = std::min(smallestMx, e.mx);
      if (best < 0 || score > bestScore) {
        best = k;
        bestScore = score;
      }
    }
    // A second pass, with the looser tolerance, runs only if some reliable candidate has
    // practically no estimated loss on either side.
    if (!(found && smallestMx < 1e-6 && m >= 2 && pass == 0)) break;
  }
  return best;
}

int branch_sb_pick_reliable(int n, int *column, int *unreliable, double *fraction, int *floor,
                            BnbContext *ctx, double r) {
  *unreliable = 0;
  if (n < 1) return -1;
  const double zb = ctx->incumbent_val, s = ctx->lpdata.objSign;
  // Without an incumbent there is no gap to scale by, so G is 1.
  if (zb >= 1e30) return branch_sb_pick_by_rule(n, column, unreliable, fraction, floor, ctx, 1.0);
  // The floor of 1e-4 keeps divisions by G finite when the bound meets the incumbent.
  const double G = std::max(1e-4, std::fabs(r - zb * s));
  const int rule = ctx->pseudocost_rule;
  if (rule != 0 && rule != 3) return branch_sb_pick_by_rule(n, column, unreliable, fraction, floor, ctx, G);
  const int m = separate(n, column, fraction, floor, ctx);
  *unreliable = n - m;
  const BbIpData &ip = ctx->ipdata;
  const double wmin = ctx->pc_weight_2, wmax = ctx->pc_weight_1, wM = std::max(wmin, wmax);
  int best = -1;
  double bestScore = 0.0;
  for (int k = 0; k < m; ++k) {
    const int j = column[k], i = ip.colToInt[j];
    const Est e = estimates(ctx, j, i, fraction[k]);
    // Only the quadratic term is relative to the gap: mx = 6 with G = 12 adds 2.25 * wmax.
    double score = wmin * e.mn + 0.48 * std::min(e.du, e.dd) * wM + wmax * e.mx +
                   0.75 * e.mx * e.mx * wmax / G;
    if (static_cast<double>(ip.intUpper[i]) - ip.intLower[i] > 20.0) score *= 0.99;
    if (e.D > 0.2 * e.avg && e.U > 0.2 * e.avg && wM > 0.0) score += e.avg * 18.75 / wM;
    // A loss of at least G means that child is expected to reach the incumbent. When both do, the
    // two bonuses add up.
    if (e.mx >= G) score += e.mx * wM;
    if (e.mn >= G) score += e.mn * wM;
    if (e.q > std::fabs(floor[k] + 1.0) * 5e-6) score *= 18.75;
    const short cls = col_class(ctx, j);
    if (cls == 3 || cls == 4) score *= 1.0005;
    // The first candidate is taken whatever its score; on ties the earlier position stays.
    if (best < 0 || score > bestScore) {
      best = k;
      bestScore = score;
    }
  }
  return best;
}
