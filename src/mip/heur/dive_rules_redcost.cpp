// Reduced-cost rules of the dives: an integer column that the node point holds at one
// of its bounds is fixed at the bound its reduced cost favours, in order of the size of
// the reduced cost or in column order.
#include <cmath>
#include <vector>

#include "kavor.h"
#include "mip/bb_context.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/tree_fixing.h"

namespace {

constexpr double kRefTol = kHeuEps1 <= 1e-4 ? 1e-4 : kHeuEps1;

// Fixes column j when it sits at a bound (and agrees with the given reference points):
// at its upper bound for a negative directed reduced cost g (or g = 0 for a column nonbasic at its upper bound),
// else at its lower bound.  1 + implied fixings, 0 when not fixed, -1 on a conflict.
int fix_at_favoured(BnbContext *ctx, int j, double g, const double *x, const int *status, const double *r1,
                    const double *r2, std::vector<int> &queue) {
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  if (k < 0 || ip.intLower[k] == ip.intUpper[k]) return 0;
  for (const double *r : {r1, r2})
    if (r && std::fabs(x[j] - r[j]) > kRefTol) return 0;
  const double lo = ip.intLower[k], up = ip.intUpper[k];
  if (!(std::fabs(x[j] - lo) <= kRefTol / 100 || std::fabs(x[j] - up) <= kRefTol / 100)) return 0;
  const bool down = g < 0 || (g == 0 && status && status[j] == KX_BASTYPE_ATUP);
  if (down) heu_set_int_lower(ctx, k, ip.intUpper[k]);
  else heu_set_int_upper(ctx, k, ip.intLower[k]);
  const int imp = heu_fix_binary_implied(ctx, j, nullptr, nullptr, queue.data(), nullptr, 0);
  return imp < 0 ? -1 : 1 + imp;
}

}  // namespace

void heu_rule_redcost_sorted(BnbContext *ctx, const double *d, const double *x, const double *ref,
                             const int *status, int hasBasis, int *counter, int limit, int mode, void *records,
                             int *list, int *flagOut) {
  const BbIpData &ip = ctx->ipdata;
  const double sigma = ctx->lpdata.objSign;
  int front = 0, total = 0;
  heu_order_by_redcost(ctx, d, nullptr, records, list, hasBasis, status, &front, &total);
  std::vector<int> queue(static_cast<size_t>(ip.nIntCols) + 1);
  const long long N = ip.nIntCols;
  long long G = 0;
  for (int i = front; i < total; ++i) {
    const int k = list[i];
    const int j = ip.intCols[k];
    if (ip.intLower[k] == ip.intUpper[k]) {
      ++G;
      continue;
    }
    // A column that a binary switches on is left to its switch.
    if (heu_link_is_plain(ctx, j)) continue;
    const double g = d[j] * sigma;
    const int r = fix_at_favoured(ctx, j, g, x, status, ref, nullptr, queue);
    if (r < 0) return;
    if (r == 0) continue;
    *counter += r;
    G += r;
    const double ag = std::fabs(g);
    const bool end = (N < 5 * G && (N < 1000 || N < 3 * G) && ag < kHeuEps1 && mode < 2) ||
                     (3 * G > 2 * N && ag < 0.01) || (10 * G > 9 * N && ag < kHeuEps1 && mode > 1) || G >= limit;
    if (end) {
      if (flagOut && g > 1000 * kHeuEps1) *flagOut = 1;
      return;
    }
  }
}

void heu_rule_redcost_scan(BnbContext *ctx, const double *d, const double *x, const int *status,
                           const double *ref1, const double *ref2, int *counter, int limit) {
  const BbIpData &ip = ctx->ipdata;
  const double sigma = ctx->lpdata.objSign;
  std::vector<int> queue(static_cast<size_t>(ip.nIntCols) + 1);
  int G = 0;
  for (int k = 0; k < ip.nIntCols && G < limit; ++k) {
    const int j = ip.intCols[k];
    const double g = d[j] * sigma;
    if (std::fabs(g) <= 1e-9) continue;
    const int r = fix_at_favoured(ctx, j, g, x, status, ref1, ref2, queue);
    if (r < 0) return;
    *counter += r;
    G += r;
  }
}
