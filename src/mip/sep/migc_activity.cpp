// Activity bounds of a tableau row: the least and greatest value of its terms other
// than the basic column within their ranges, the counts of terms that move the row
// each way, its largest coefficients, and how much fixing a linked binary moves them.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/sep/migc.h"

void migc_entry_range(const BnbContext *ctx, const double *lb, const double *ub, int c, double *lo, double *hi) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (c < n) {
    *lo = lb[c];
    *hi = ub[c];
    return;
  }
  // A slack starts at [0, 0] and keeps that range when its row is flagged tight, when the row
  // sense is neither positive nor -1, or when the pool index is past the pool's count.
  const int r = c - n;
  *lo = *hi = 0.0;
  if (r < m) {
    const int sc = lp.rowSense[r];
    const bool tight = r < static_cast<int>(lp.rowFlags.size()) && (lp.rowFlags[r] & BB_ROW_TIGHT);
    if (tight || sc == 0 || sc < -1) return;
    // Without slack marks the open side becomes 1e30, which the 1e6 test in the activity sums
    // reads as infinite.
    const double s = ctx->row_slack_mark ? ctx->row_slack_mark[r] : 1e30;
    if (sc > 0) *hi = s;
    else *lo = -s;
    return;
  }
  const int q = r - m;
  int count = 0;
  pool_get_count(ctx->work_model, &count, nullptr);
  if (q >= count) return;
  char sense = 'N';
  pool_peek_cut(ctx->work_model, q, nullptr, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
  const double s = pool_get_bound_slack(ctx->work_model, q);
  if (sense == 'L') *hi = s;
  else if (sense == 'G') *lo = -s;
}

void migc_row_activity_bounds(const BnbContext *ctx, int j, int L, int nnz, const int *indices, const double *coefs,
                              const int *cm, const int *rm, const double *lb, const double *ub, double zt,
                              MigcActivity *out) {
  MigcActivity A;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  const BbIpData &ip = ctx->ipdata;
  auto integer = [&](int c) { return ip.colToInt && c < ip.colMapCapacity && ip.colToInt[c] >= 0; };
  // L is one-based with a sign: 5 and -5 both give b = 4. When b is not j, the sign picks the
  // value of b whose effect is summed, 1 for positive and 0 for negative.
  const int b = L > 0 ? L - 1 : L < 0 ? -L - 1 : -1;
  const bool adjust = cm && L != 0;
  const bool isB = b == j;
  double adj0 = 0.0, adj1 = 0.0;
  bool stopped = false;
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    const double a = coefs[k];
    // Taken before both skips below, so it also covers j and terms within zt.
    A.maxAbs = std::fmax(A.maxAbs, std::fabs(a));
    if (std::fabs(a) <= zt) continue;
    if (c == j) {
      A.cj = a;
      continue;
    }
    if (c < n) {
      if (integer(c)) A.maxInt = std::fmax(A.maxInt, std::fabs(a));
      const double lo = lb[c], hi = ub[c];
      if (a > 0.0) {
        ++A.npos;
        // A bound of size 1e6 or more adds nothing and clears the flag, so the sum bounds the row
        // only while its flag is 1.
        if (std::fabs(hi) < 1e6) A.maxact += a * hi;
        else A.maxFinite = 0;
        if (std::fabs(lo) < 1e6) A.minact += a * lo;
        else A.minFinite = 0;
      } else {
        ++A.nneg;
        if (std::fabs(hi) < 1e6) A.minact += a * hi;
        else A.minFinite = 0;
        if (std::fabs(lo) < 1e6) A.maxact += a * lo;
        else A.maxFinite = 0;
      }
      const bool binary = integer(c) && lo == 0.0 && hi == 1.0;
      if (binary) A.maxBin = std::fmax(A.maxBin, std::fabs(a));
      if (adjust && binary && c != b) {
        const int mk = cm[c];
        // With b as j, adj0 is how far maxact falls at b = 0, and adj1 how far minact rises at b =
        // 1. For a = 3 and mark 2, b = 0 holds the column at 0 and maxact loses 3.
        if (isB) {
          if (a > 0.0) {
            if (mk == 2) adj0 += a;
            else if (mk == -1) adj1 += a;
          } else {
            if (mk == -2) adj0 += -a;
            else if (mk == 1) adj1 += -a;
          }
        } else if (L > 0) {
          // For a = -4 and mark 1, b = 1 lifts the term's least value from -4 to 0, so adj1 gains
          // 4.
          if (a > 0.0 && mk == -1) adj1 += a;
          else if (a < 0.0 && mk == 1) adj1 += -a;
        } else {
          if (a > 0.0 && mk == -2) adj1 += a;
          else if (a < 0.0 && mk == 2) adj1 += -a;
        }
      }
    } else {
      double lo, hi;
      migc_entry_range(ctx, lb, ub, c, &lo, &hi);
      if (lo != hi) {
        const int r = c - n;
        int sc = 1;
        if (r < m) sc = lp.rowSense[r] > 0 ? 1 : -1;
        else sc = lo < 0.0 ? -1 : 1;
        // A slack with range [-s, 0] counts with its sign flipped; one of zero range is not
        // counted.
        if (a * sc > 0.0) ++A.npos;
        else ++A.nneg;
      }
      const double top = a > 0.0 ? hi : lo, bottom = a > 0.0 ? lo : hi;
      if (std::fabs(top) < 1e6) A.maxact += a * top;
      else A.maxFinite = 0;
      if (std::fabs(bottom) < 1e6) A.minact += a * bottom;
      else A.minFinite = 0;
      const int r = c - n;
      if (adjust && r < m && rm && lo == 0.0 && hi == 1.0) {
        const int mk = rm[r];
        if (a > 0.0) {
          if (isB && mk == 2) adj0 += a;
        } else if ((L > 0 && mk == 1) || (L < 0 && mk == 2)) {
          adj1 += -a;
        }
      }
    }
    // Once neither side is finite the scan ends, so the counts, maxima and cj cover just the
    // entries read so far.
    if (!A.minFinite && !A.maxFinite) {
      stopped = true;
      break;
    }
  }
  if (stopped) {
    A.minact = A.maxact = 0.0;
    adj0 = adj1 = 0.0;
  }
  A.adj0 = adj0;
  A.adj1 = adj1;
  *out = A;
}
