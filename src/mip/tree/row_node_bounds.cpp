// What a candidate's tableau row says at the node about the row's other integer
// columns.  The row x_j + sum alpha_k x_k + sum rho_i s_i = b holds at every point of
// the node's box; with x_j within its node bounds the remaining terms must still reach
// b - ub_j (from below) and stay within b - lb_j (from above).  Taking every other term
// at the node bound that maximises (minimises) it leaves a residual that bounds each
// column on its own.  The bounds are recorded at the node, where the row holds.
#include <algorithm>
#include <cmath>

#include "mip/tree/strong_branch.h"
#include "model/model.h"

namespace {

struct Term {
  double lo, hi;  // the term's node bounds
};

}  // namespace

int branch_row_node_bounds(BnbContext *ctx, int j, int node, int n, const double *alpha, int rows,
                           const double *rho, const double *slackLo, const double *slackHi, double b) {
  const int nc = ctx->lpdata.nCols;
  const BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  if (j < 0 || j >= nc || ip.colToInt[j] < 0 || n > w->nVars) return 0;
  auto bounds = [&](int k) {
    const int kk = k < nc ? ip.colToInt[k] : -1;
    Term t{w->padL[k], w->padU[k]};
    if (kk >= 0) {
      t.lo = std::max<double>(ip.intLower[kk], t.lo);
      t.hi = std::min<double>(ip.intUpper[kk], t.hi);
    }
    return t;
  };
  // The sums over the node's box, the unfixed terms, those with a positive coefficient,
  // and the largest |alpha| of an unfixed integer column.
  double maxN = 0.0, minN = 0.0, A = 0.0;
  bool maxFinite = true, minFinite = true;
  int unfixed = 0, positive = 0;
  for (int i = 0; i < rows; ++i) {
    const double r = rho[i];
    if (r == 0.0) continue;
    const double lo = slackLo[i], hi = slackHi[i];
    const double mx = r > 0.0 ? hi : lo, mn = r > 0.0 ? lo : hi;
    if (std::fabs(mx) >= 1e29) maxFinite = false;
    else maxN += r * mx;
    if (std::fabs(mn) >= 1e29) minFinite = false;
    else minN += r * mn;
    if (lo != hi) {
      ++unfixed;
      if (r > 0.0) ++positive;
    }
  }
  for (int k = 0; k < n; ++k) {
    const double a = alpha[k];
    if (k == j || a == 0.0) continue;
    const Term t = bounds(k);
    const double mx = a > 0.0 ? t.hi : t.lo, mn = a > 0.0 ? t.lo : t.hi;
    if (std::fabs(mx) >= 1e6) maxFinite = false;
    else maxN += a * mx;
    if (std::fabs(mn) >= 1e6) minFinite = false;
    else minN += a * mn;
    if (t.lo != t.hi) {
      ++unfixed;
      if (a > 0.0) ++positive;
      if (k < nc && ip.colToInt[k] >= 0) A = std::max(A, std::fabs(a));
    }
  }
  const Term tj = bounds(j);
  const double tol = std::max(1e-6, ctx->feas_tol);
  const double tInt = std::max(1e-4, 10.0 * ctx->int_tol);
  int recorded = 0;
  // lowerSide: the others' maximum must reach b - ub_j, so each term moves off its
  // maximising bound by at most -R (R = b - maxN - ub_j <= 0); otherwise their minimum
  // must stay within b - lb_j (R = b - minN - lb_j >= 0).
  auto side = [&](bool lowerSide, double R) {
    if (!(A >= 0.99 || positive < 2 || positive >= unfixed - 1)) return 0;
    const int wide = lowerSide ? unfixed : unfixed - 1;
    for (int k = 0; k < n && k < nc; ++k) {
      const double a = alpha[k];
      const int kk = k == j ? -1 : ip.colToInt[k];
      if (kk < 0 || !(std::fabs(a) > 0.1)) continue;
      if (!(std::fabs(a) > 0.5 || positive < 2 || positive >= wide)) continue;
      const Term t = bounds(k);
      if (t.lo == t.hi) continue;
      const bool raise = lowerSide == (a > 0.0);
      const double base = lowerSide ? (a > 0.0 ? t.hi : t.lo) : (a > 0.0 ? t.lo : t.hi);
      if (std::fabs(base) >= 1e6) continue;
      const double v = base + R / a;
      // A bound past the opposite one would mean the node's own point breaks the row:
      // round-off, which proves nothing.
      if (raise) {
        if (v > t.hi + (std::fabs(t.hi) + 1.0) * tol) continue;
        const double c = std::ceil(v - tInt);
        if (c > t.lo + 0.5 && c <= t.hi && c < 2147483644.0) {
          const int q = node_record_bound(ctx, node, k, 0, static_cast<int>(c));
          if (q < 0) return -2;
          recorded += q;
        }
      } else {
        if (v < t.lo - (std::fabs(t.lo) + 1.0) * tol) continue;
        const double f = std::floor(v + tInt);
        if (f < t.hi - 0.5 && f >= t.lo && f > -2147483644.0) {
          const int q = node_record_bound(ctx, node, k, 1, static_cast<int>(f));
          if (q < 0) return -2;
          recorded += q;
        }
      }
    }
    return 0;
  };
  if (maxFinite && std::fabs(tj.hi) < 1e6 && side(true, b - maxN - tj.hi) < 0) return -2;
  if (minFinite && std::fabs(tj.lo) < 1e6 && side(false, b - minN - tj.lo) < 0) return -2;
  return recorded;
}
