// The lifted knapsack cover cut of the row separation chain: from one shifted row, the
// binary knapsack that the row implies, a cover among the binary items that the LP point
// nearly fills, and the cover inequality lifted sequentially with an exact table of the
// least weight that reaches each lifted sum.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/sep/row_sep.h"

namespace {

struct Items {
  const BnbContext *ctx;
  int length;
  const int *indices;
  double *coefs;
  const double *ranges;
  const double *x;
  const double *slack;
  const double *lb;
  int n;  // columns; -1: every entry is a column

  bool column(int k) const { return n < 0 || indices[k] < n; }
  // An entry of range exactly 1 over a binary (integer or integral) variable.
  bool item(int k) const {
    if (ranges[k] != 1.0) return false;
    const int j = indices[k];
    const BbIpData &ip = ctx->ipdata;
    if (ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0) return true;
    const auto &flags = ctx->lpdata.colFlags;
    return column(k) && j < static_cast<int>(flags.size()) && (flags[j] & 8u);
  }
  double value(int k) const {
    const int j = indices[k];
    if (column(k)) return x[j] - lb[j];
    const int r = j - n;
    return slack ? std::fabs(slack[r]) : 0.0;
  }
};

// The items of the row's knapsack and its capacity; *count stays 0 when the positive
// items alone cannot exceed the capacity.
void select_cover_items(const Items &I, int *items, double rhs, double *capacity, int *count) {
  double c = rhs, P = 0.0, N = 0.0;
  int q = 0;
  for (int k = 0; k < I.length; ++k) {
    const double a = I.coefs[k];
    if (I.item(k)) {
      items[q++] = k;
      if (a > 0.0) P += a;
      else N += -a;
    } else if (a < 0.0 && std::fabs(c) < 1e30) {
      c = I.ranges[k] < 1e8 ? c + I.ranges[k] * -a : 1e30;
    }
  }
  if (c < 1e30 && N + c >= 1.0) {
    const double K = N + c, tau = 1e-4 * std::min(K, 1e4);
    double s = 0.0;
    for (int p = 0; p < q; ++p)
      if (std::fabs(I.coefs[items[p]]) < tau) s += std::fabs(I.coefs[items[p]]);
    if (5.0 * tau * K > s) {
      int r = 0;
      P = 0.0;
      for (int p = 0; p < q; ++p) {
        const double a = I.coefs[items[p]];
        if (std::fabs(a) >= tau) {
          items[r++] = items[p];
          if (a > 0.0) P += a;
        } else if (a < 0.0) {
          c += -a;
        }
      }
      q = r;
    }
  }
  *capacity = c;
  *count = c != 1e30 && c - P < 0.0 ? q : 0;
}

void sift_down(int *items, double *key, int start, int end) {
  int root = start;
  while (2 * root + 1 <= end) {
    int child = 2 * root + 1;
    if (child + 1 <= end && key[child + 1] > key[child]) ++child;
    if (key[root] < key[child]) {
      std::swap(key[root], key[child]);
      std::swap(items[root], items[child]);
      root = child;
    } else {
      return;
    }
  }
}

void heap_sort(int *items, double *key, int count) {
  for (int s = count / 2 - 1; s >= 0; --s) sift_down(items, key, s, count - 1);
  for (int end = count - 1; end > 0; --end) {
    std::swap(key[0], key[end]);
    std::swap(items[0], items[end]);
    sift_down(items, key, 0, end - 1);
  }
}

// The largest t <= limit with W[t] <= z, or -1.
int largest_reach(const double *W, int limit, double z) {
  for (int t = limit; t >= 0; --t)
    if (W[t] <= z) return t;
  return -1;
}

// Cover, minimalisation and sequential lifting over the items in ratio order.  The
// violation (0 on failure) goes to *violation; on success out and *outRhs hold the cut.
void lift_cover(const Items &I, int count, int *it, double capacity, double *out, double *outRhs, double *W,
                int tableCap, double *violation, double *xb, double minViolation, double eps) {
  double *coefs = I.coefs;
  auto pos = [&](int p) { return it[p] < 0 ? -1 - it[p] : it[p]; };
  auto restore = [&]() {
    for (int p = 0; p < count; ++p)
      if (it[p] < 0) {
        it[p] = -1 - it[p];
        coefs[it[p]] = -coefs[it[p]];
      }
  };
  auto fail = [&]() {
    *violation = 0.0;
    restore();
  };
  double c = capacity;
  for (int p = 0; p < count; ++p) {
    const int k = it[p];
    xb[p] = I.value(k);
    if (coefs[k] < 0.0) {
      c += -coefs[k];
      coefs[k] = -coefs[k];
      xb[p] = 1.0 - xb[p];
      it[p] = -1 - k;
    }
  }
  const double c0 = c;
  for (int i = 0; i + 1 < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (xb[i] < xb[j]) {
        std::swap(xb[i], xb[j]);
        std::swap(it[i], it[j]);
      }
  int c1 = 0;
  while (c1 < count && xb[c1] >= 1.0 - eps) c -= coefs[pos(c1++)];
  double e = -c;
  const double delta = (std::fabs(c0) + 1.0) * eps / 10.0;
  int p = c1, coverCount = 0;
  while (p < count && xb[p] >= eps && !(e > delta)) {
    out[pos(p)] = -1.0;
    e += coefs[pos(p)];
    ++coverCount;
    ++p;
  }
  const int stop = p;
  // No cover: the usable items cannot fill the knapsack, or the items at one overfill it
  // on their own (no cover item is left then, and a right-hand side of -1 would index
  // the table below its start).
  if (e <= delta || coverCount == 0) return fail();
  for (int q = stop - 2; q >= c1; --q) {
    const double a = coefs[pos(q)];
    if (e - a > (std::fabs(a) + 1.0) * eps / 10.0) {
      out[pos(q)] = 0.0;
      e -= a;
      --coverCount;
    }
  }
  int r = coverCount - 1;
  if (r + 2 > tableCap) return fail();
  // Cover weights in ascending order (the earliest position first among equals).
  W[0] = 0.0;
  {
    int t = 0;
    double last = -1.0;
    int lastPos = -1;
    while (t < r + 1) {
      double best = 1e300;
      int bestP = -1;
      for (int q = c1; q < stop; ++q) {
        if (out[pos(q)] != -1.0) continue;
        const double a = coefs[pos(q)];
        const bool after = a > last || (a == last && q > lastPos);
        if (after && (a < best || (a == best && q < bestP))) best = a, bestP = q;
      }
      if (bestP < 0) break;
      ++t;
      W[t] = W[t - 1] + best;
      last = best;
      lastPos = bestP;
    }
    if (t < r + 1) return fail();
  }
  for (int q = c1; q < stop; ++q)
    if (out[pos(q)] == -1.0) out[pos(q)] = 1.0;
  int T = r + 1;
  auto extend = [&](double a, int alpha) -> bool {
    if (T + alpha >= tableCap) return false;
    for (int t = T + 1; t <= T + alpha; ++t) W[t] = a + W[t - alpha];
    for (int t = T; t >= alpha; --t) W[t] = std::min(W[t], a + W[t - alpha]);
    T += alpha;
    return true;
  };
  for (p = stop; p < count && xb[p] >= eps; ++p) {
    const double a = coefs[pos(p)];
    const int t = largest_reach(W, r, c - a + eps);
    const int alpha = t < 0 ? r : r - t;
    if (!extend(a, alpha)) return fail();
    out[pos(p)] = alpha;
  }
  const int upEnd = p;
  double v = -r;
  for (int q = c1; q < upEnd; ++q) v += out[pos(q)] * xb[q];
  if (v < std::max(0.05, minViolation)) return fail();
  *violation = v;
  for (int q = 0; q < c1; ++q) {
    const double a = coefs[pos(q)];
    c += a;
    const int t = largest_reach(W, T, c + eps);
    const int alpha = t < 0 ? 0 : t - r;
    r += alpha;
    if (!extend(a, alpha)) return fail();
    out[pos(q)] = alpha;
  }
  for (int q = upEnd; q < count; ++q) {
    const double a = coefs[pos(q)];
    const int t = largest_reach(W, r, c - a + eps);
    const int alpha = t < 0 ? r : r - t;
    for (int s = r; s >= alpha && alpha > 0; --s) W[s] = std::min(W[s], a + W[s - alpha]);
    out[pos(q)] = alpha;
  }
  *outRhs = r;
  for (int q = 0; q < count; ++q)
    if (it[q] < 0) {
      const int k = -1 - it[q];
      it[q] = k;
      coefs[k] = -coefs[k];
      *outRhs -= out[k];
      out[k] = -out[k];
    }
}

}  // namespace

int knap_lifted_cover_cut(const BnbContext *ctx, double rhs, int length, int *indices, double *coefs, double *out,
                          double *outRhs, int *sense, const double *x, const double *slack, const double *lb,
                          const double *ranges, double *violation, double *area, int Q, double *work2,
                          int work2Capacity, int d, int n, double eps, double minViolation) {
  *violation = 0.0;
  *sense = 0;
  const int half = (length + 1) / 2;
  if (d == 0 || length == 0 || Q < half) return 0;
  auto negate = [&]() {
    for (int k = 0; k < length; ++k) coefs[k] = -coefs[k];
  };
  if (d < 0) {
    negate();
    rhs = -rhs;
  }
  Items I{ctx, length, indices, coefs, ranges, x, slack, lb, n};
  int *items = reinterpret_cast<int *>(area);
  double capacity = 0.0;
  int count = 0;
  select_cover_items(I, items, rhs, &capacity, &count);
  for (int k = 0; k < length; ++k) out[k] = 0.0;
  if (count == 0 || Q - half <= count + 11 || work2Capacity < count) {
    if (d < 0) negate();
    return 0;
  }
  double *ratio = area + half;
  for (int p = 0; p < count; ++p) {
    const int k = items[p];
    const double a = coefs[k], y = I.value(k);
    ratio[p] = a > 0.0 ? (1.0 - y) / a : a < 0.0 ? -y / a : 1e30;
  }
  heap_sort(items, ratio, count);
  const int tableCap = std::min(2 * count + 20, Q - half);
  *outRhs = 0.0;
  lift_cover(I, count, items, capacity, out, outRhs, area + half, tableCap, violation, work2, minViolation, eps);
  if (d > 0) {
    *sense = 1;
  } else {
    for (int k = 0; k < length; ++k) out[k] = -out[k];
    negate();
    *outRhs = -*outRhs;
    *sense = -1;
  }
  if (*violation == 0.0) *sense = 0;
  return 1;
}
