// Bisections over the integer support of a discrete distribution: the upper tail limit
// from its density and the quantile from its distribution function.
#pragma once

#include "random/dist_common.h"

// The first k above the mean whose probability falls below 1e-15, by bisection over
// [lo, hi] (lo at or above the mean, so the probabilities fall across the bracket);
// `pdf(k)` is P(k).
template <class Pdf>
int dist_bisect_upper_limit(int lo, int hi, Pdf pdf) {
  for (;;) {
    if (lo >= hi) return lo;
    if (lo == hi - 1) return hi;
    const int mid = lo + (hi - lo) / 2;
    const double pm = pdf(mid);
    if (pm < DIST_LIMIT_DENSITY && pdf(mid - 1) >= DIST_LIMIT_DENSITY) return mid;
    if (pm >= DIST_LIMIT_DENSITY)
      lo = mid;
    else
      hi = mid - 1;
  }
}

// The smallest k in [lo, hi] with F(k) >= prob, by bisection, given F(lo) < prob (hi
// when no smaller k qualifies); `cdf(k)` is F(k).
template <class Cdf>
int dist_bisect_quantile(double prob, int lo, int hi, Cdf cdf) {
  for (;;) {
    if (lo >= hi) return lo;
    if (lo == hi - 1) return hi;
    const int mid = lo + (hi - lo) / 2;
    if (prob <= cdf(mid - 1))
      hi = mid - 1;
    else if (prob <= cdf(mid))
      return mid;
    else
      lo = mid;
  }
}
