// Set-up routines of the probing pass: chains of implications through two-entry set
// rows (their lengths order the binary candidates), and the two row margins that tell
// the first step of a probe side cheaply whether a row can have become tight.
#include <algorithm>
#include <cmath>

#include "presolve/mip/probe.h"

// Follows at most one link out of each literal and writes chain lengths into label, which holds
// two entries per integer column. Returns how many columns have a label above 2.
int mprb_chain_labels(MipPresolveCtx *ctx, std::vector<int> &label) {
  const BbLpData *lp = ctx->lp;
  const BbIpData *ip = ctx->ip;
  const int nint = ip ? ip->nIntCols : 0;
  // A link holds the successor's index plus 1, so 0 means none; a later row overwrites an earlier
  // link of the same literal.
  std::vector<int> link(2 * static_cast<size_t>(nint), 0);
  std::vector<char> rowSeen(static_cast<size_t>(ctx->m), 0);
  label.assign(2 * static_cast<size_t>(nint), 0);
  if (nint == 0) return 0;
  // Links between literals: entry k is x = 1 of integer index k, nint + k is x = 0.
  for (int k = 0; k < nint; ++k) {
    const int j = ip->intCols[k];
    if (j < 0 || ctx->colCount[j] <= 0 || ctx->ub[j] - ctx->lb[j] != 1.0) continue;
    for (const MpreEntry &e : lp->colMatrix[j]) {
      const int r = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, r) || rowSeen[r]) continue;
      const int cls = lp->rowClass[r];
      if (cls != 15 && cls != 3) continue;
      if (lp->termCount[r] != std::abs(lp->rowSense[r]) + 2) continue;
      rowSeen[r] = 1;
      int k2 = -1;
      double b = 0.0;
      for (const MpreEntry &o : lp->rowMatrix[r])
        if (o.value != 0.0 && o.index != j && ctx->colCount[o.index] >= 0) {
          k2 = mpre_is_int(ctx, o.index) ? ip->colToInt[o.index] : -1;
          b = o.value;
          break;
        }
      if (k2 < 0) continue;
      // The factor s brings both classes to one orientation. With nint = 10, k = 2, k2 = 5 and x_j
      // + x_k2 <= 1, either variable at 1 forces the other to 0, so link[2] = 16 and link[5] = 13.
      const double s = cls == 15 ? -1.0 : 1.0, a = e.value;
      if (s * a > 0) {
        if (s * b > 0) link[k] = nint + k2 + 1, link[k2] = nint + k + 1;
        else link[k] = k2 + 1, link[nint + k2] = nint + k + 1;
      } else {
        if (s * b > 0) link[nint + k] = nint + k2 + 1, link[k2] = k + 1;
        else link[nint + k] = k2 + 1, link[nint + k2] = k + 1;
      }
    }
  }
  // Walk each chain from its first unlabelled entry.
  for (int e = 0; e < 2 * nint; ++e) {
    if (link[e] < 1 || label[e] != 0) continue;
    label[e] = 1;
    int len = 1, m = e;
    bool ended = false;
    // The walk ends because each step that continues labels a fresh entry -1, and a labelled entry
    // stops it.
    for (;;) {
      m = link[m] - 1;
      if (label[m] != 0) {
        // A cycle e, a, e counts its start twice and gives 3.
        if (label[m] == 1) ++len, label[m] = len;
        else label[m] = -1;
        break;
      }
      ++len;
      if (link[m] == 0) {
        // An open chain e, a, b stores 3 at both ends, while a keeps -1.
        label[m] = len, label[e] = len, ended = true;
        break;
      }
      label[m] = -1;
    }
    if (!ended) label[e] = len;
  }
  int count = 0;
  for (int k = 0; k < nint; ++k) {
    const int p = label[k], q = label[nint + k];
    // Other columns keep the raw walk values, -1 included.
    if (p > 2 || q > 2) label[k] = std::max(p, q), ++count;
  }
  return count;
}

void mprb_row_margins(MipPresolveCtx *ctx, std::vector<double> &first, std::vector<double> &second) {
  BbLpData *lp = ctx->lp;
  first.assign(static_cast<size_t>(ctx->m), BB_INF);
  second.assign(static_cast<size_t>(ctx->m), BB_INF);
  for (int i = 0; i < ctx->m; ++i) {
    if (mpre_row_removed(ctx, i) || (lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    mprb_fresh_row(ctx, i);
    const int n = lp->termCount[i], fmin = lp->minCount[i], fmax = lp->maxCount[i];
    // With two infinite terms on both sides, no single column can make an activity finite, so the
    // margins stay at BB_INF.
    if (fmin <= n - 2 && fmax <= n - 2) continue;
    const double rmin = lp->minResidual[i], rmax = lp->maxResidual[i];
    for (const MpreEntry &e : lp->rowMatrix[i]) {
      const int c = e.index;
      const double a = e.value;
      if (a == 0.0 || ctx->colCount[c] < 0 || ctx->lb[c] == ctx->ub[c]) continue;
      const int lbf = mprb_lb_finite(ctx, c) ? 1 : 0, ubf = mprb_ub_finite(ctx, c) ? 1 : 0;
      const double range = ctx->ub[c] - ctx->lb[c];
      if (a > 0) {
        // All other terms have finite maxima here, and the column's range is unbounded, so no
        // positive margin holds.
        if (n == fmax - ubf + 1 && lbf == 0) first[i] = 0.0;
        else if (n == fmin - lbf + 1 && ubf == 0) second[i] = 0.0;
        else if (lbf && ubf) {
          // Moving c across its range uses up a * range of the residual. For 3x + 2y <= 4 on
          // binaries, rmin = 4 leaves 1 for x and 2 for y, so the margin is 1.
          if (fmin == n) second[i] = std::min(second[i], std::max(0.0, rmin - a * range));
          if (fmax == n) first[i] = std::min(first[i], std::max(0.0, -a * range - rmax));
        }
      } else {
        // A negative coefficient takes its minimum at the upper bound, so the two bounds swap
        // roles.
        if (n == fmin - ubf + 1 && lbf == 0) second[i] = 0.0;
        else if (n == fmax - lbf + 1 && ubf == 0) first[i] = 0.0;
        else if (lbf && ubf) {
          if (fmin == n) second[i] = std::min(second[i], std::max(0.0, rmin + a * range));
          if (fmax == n) first[i] = std::min(first[i], std::max(0.0, a * range - rmax));
        }
      }
    }
  }
}
