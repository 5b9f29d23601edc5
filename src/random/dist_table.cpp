// CDF tables of the discrete distributions: preparing a caller's table, building it
// from the mode outwards, and the three lookups.
#include <climits>
#include <cmath>

#include "random/dist_common.h"

namespace {

// Normalisation passes of one build.  A pass stores values relative to the mode's
// weight and rescales when their sum misses 1; rounding in a long sum can keep it
// outside the band, so the last pass is taken normalised by its own sum.
constexpr int kMaxPasses = 16;
constexpr double kSumLow = 0.999999999999999;
constexpr double kSumHigh = 1.000000000000001;
constexpr double kOverflowCut = 0x1p-1000;

// Range, offset and length of a filled table, or false when the header is unreadable
// or the stored range does not fit the length.
bool table_layout(const double *t, int *lo, int *hi, int *off) {
  int len = 0;
  if (!dist_slot_int(t[DIST_SLOT_LENGTH], &len) || !dist_slot_int(t[DIST_SLOT_LOWEST], lo) ||
      !dist_slot_int(t[DIST_SLOT_HIGHEST], hi) || !dist_slot_int(t[DIST_SLOT_OFFSET], off))
    return false;
  if (*off < DIST_SLOT_PARAMS || *hi < *lo) return false;
  const long long need = static_cast<long long>(*hi) - *lo + *off + 1;
  return need <= len;
}

void clear_header(double *t, int nparams) {
  t[DIST_SLOT_CODE] = 0.0;
  for (int i = 0; i < nparams; ++i) t[DIST_SLOT_PARAMS + i] = 0.0;
}

}  // namespace

bool dist_slot_int(double v, int *out) {
  if (!(v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX))) return false;
  const double t = std::trunc(v);
  *out = static_cast<int>(t);
  return true;
}

bool dist_table_capacity_ok(const double *table, int header, int *capacity) {
  return dist_slot_int(table[DIST_SLOT_LENGTH], capacity) && *capacity >= header + 2;
}

KXAPI int KXinitializeCdfArray(double *padCdfArray, int nLength) {
  if (!padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (nLength < 6) return KXERR_ARRAY_OUT_OF_BOUNDS;
  padCdfArray[DIST_SLOT_CODE] = 0.0;
  padCdfArray[DIST_SLOT_LENGTH] = static_cast<double>(nLength);
  return 0;
}

int dist_table_build(double *t, int code, const double *params, int nparams, int m, int lo, int hi,
                     const DistTableFamily &fam) {
  int c = 0;
  const int head = DIST_SLOT_PARAMS + nparams;
  if (!dist_table_capacity_ok(t, head, &c)) {
    t[DIST_SLOT_CODE] = 0.0;  // the parameter slots may lie beyond so short a table
    return KXERR_ARRAY_OUT_OF_BOUNDS;
  }
  t[DIST_SLOT_CODE] = static_cast<double>(code);
  for (int i = 0; i < nparams; ++i) t[DIST_SLOT_PARAMS + i] = params[i];
  t[DIST_SLOT_OFFSET] = static_cast<double>(head);

  // The value of x that lands in the first data slot when the mode sits in the last.
  const long long first_x = static_cast<long long>(m) - (static_cast<long long>(c) - 1 - head);
  const long long down_to = first_x > lo ? first_x : lo;
  double w = 1.0;
  for (int pass = 1;; ++pass) {
    // Walk down from the mode, stored from the last element towards the header.
    int idx = c - 1;
    t[idx] = w;
    for (long long x = m; x > down_to; --x) {
      const double v = fam.down(t[idx], static_cast<int>(x), fam.ctx);
      t[--idx] = v;
      if (!(v > DIST_LIMIT_DENSITY)) break;
    }
    if (idx == head) {
      clear_header(t, nparams);
      return KXERR_ARRAY_OUT_OF_BOUNDS;
    }
    // Move the stored values down to the first data slot.
    const int count = c - idx;
    const int lowest = m - (count - 1);
    for (int k = 0; k < count; ++k) t[head + k] = t[idx + k];
    for (int k = idx > head + count ? idx : head + count; k < c; ++k) t[k] = -1.0;
    // Walk up from the mode.
    int top = head + count - 1;
    int x = m;
    while (top < c - 1 && x < hi) {
      ++x;
      const double v = fam.up(t[top], x, fam.ctx);
      t[++top] = v;
      if (!(v > DIST_LIMIT_DENSITY)) break;
    }
    if (top == c - 1) {
      clear_header(t, nparams);
      return KXERR_ARRAY_OUT_OF_BOUNDS;
    }
    t[DIST_SLOT_LOWEST] = static_cast<double>(lowest);
    t[DIST_SLOT_HIGHEST] = static_cast<double>(x);
    double sum = 0.0;
    for (int k = head; k <= top; ++k) sum += t[k];
    const bool settled = sum >= kSumLow && sum <= kSumHigh;
    if (settled || pass == kMaxPasses) {
      double run = 0.0;
      for (int k = head; k <= top; ++k) {
        run += settled ? t[k] : t[k] / sum;
        t[k] = run;
      }
      return 0;
    }
    // Weights that overflowed sum to inf, and w / inf = 0 would make every later
    // pass 0 (and its running sums 0 / 0): the mode weight is cut by a fixed factor
    // instead until the sum is finite again.
    w = std::isinf(sum) ? w * kOverflowCut : w / sum;
    for (int k = head; k <= top; ++k) t[k] = -1.0;
  }
}

void dist_table_clear_tail(double *t) {
  int lo = 0, hi = 0, off = 0, len = 0;
  if (!table_layout(t, &lo, &hi, &off) || !dist_slot_int(t[DIST_SLOT_LENGTH], &len)) return;
  for (long long k = static_cast<long long>(hi) - lo + off + 1; k < len; ++k) t[k] = -1.0;
}

int dist_table_cdf(int x, const double *t, double *result) {
  int lo = 0, hi = 0, off = 0;
  if (!table_layout(t, &lo, &hi, &off)) return KXERR_ARRAY_OUT_OF_BOUNDS;
  if (x < lo) {
    *result = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  if (x > hi) {
    *result = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *result = t[x - lo + off];
  return 0;
}

int dist_table_pdf(int x, const double *t, double *result) {
  int lo = 0, hi = 0, off = 0;
  if (!table_layout(t, &lo, &hi, &off)) return KXERR_ARRAY_OUT_OF_BOUNDS;
  if (x < lo || x > hi) {
    *result = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  const int k = x - lo + off;
  *result = x == lo ? t[off] : t[k] - t[k - 1];
  return 0;
}

int dist_table_quantile(double p, const double *t, int *result) {
  int lo = 0, hi = 0, off = 0;
  if (!table_layout(t, &lo, &hi, &off)) return KXERR_ARRAY_OUT_OF_BOUNDS;
  if (p == 1.0) {
    *result = hi;
    return 0;
  }
  if (p == 0.0 || t[off] >= p) {
    *result = lo;
    return 0;
  }
  // Smallest slot whose cumulative value reaches p; t[off] < p is known.
  int a = off, b = hi - lo + off;
  while (a <= b) {
    const int mid = a + (b - a) / 2;
    if (p > t[mid]) {
      a = mid + 1;
    } else if (p > t[mid - 1]) {
      *result = mid - off + lo;
      return 0;
    } else {
      b = mid - 1;
    }
  }
  *result = hi;
  return 0;
}
