// Random permutations and the statistics helpers of the sampling code.
#include "random/rg_perm_stats.h"

#include <algorithm>
#include <cmath>

#include "factor/dense.h"
#include "factor/ldlt.h"
#include "random/rg.h"
#include "runtime/mem.h"

void rg_permutation(KXrg g, int n, int *out) {
  if (n <= 0) return;
  for (int k = 0; k < n; ++k) out[k] = k + 1;
  // Slots before i are final, and j may equal i, so a value can stay put. For n = 3, draws of 3
  // and 3 turn 1 2 3 into 3 2 1, then 3 1 2.
  for (int i = 1; i <= n; ++i) {
    const int j = rg_uniform_int(g, i, n);
    std::swap(out[i - 1], out[j - 1]);
  }
}

double stat_mean(int n, const double *x) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += x[i];
  return s / n;
}

double stat_skewness(int n, const double *x, double mean, double variance) {
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - mean;
    s += d * d * d;
  }
  // Equals the mean cubed deviation over variance^1.5, since sqrt(n) / n^1.5 is 1/n. Values 0, 0,
  // 3 with mean 1 and variance 2 give 0.707; zero variance with equal values gives NaN.
  return s * std::sqrt(static_cast<double>(n)) / std::pow(n * variance, 1.5);
}

double stat_kurtosis(int n, const double *x, double mean, double variance) {
  double q = 0;
  for (int i = 0; i < n; ++i) {
    const double d = x[i] - mean;
    q += d * d * d * d;
  }
  return q / (n * variance * variance) - 3.0;
}

// An n below 1 also returns 1e30. With sort zero, x must already be in order.
double stat_median(int n, const double *x, int sort) {
  double *copy = nullptr;
  if (n < 1 || mem_malloc_doubles(&copy, n, MEM_HERE) != 0) return 1e30;
  std::copy(x, x + n, copy);
  if (sort) std::sort(copy, copy + n);
  const int h = n / 2;
  // For n = 4 this averages copy[1] and copy[2].
  double m = n % 2 ? copy[h] : (copy[h] + copy[h - 1]) * 0.5;
  // Two finite middle values near the largest double overflow their sum; halving each
  // first keeps their mean finite.
  if (!std::isfinite(m) && std::isfinite(copy[h]) && std::isfinite(copy[h - 1]))
    m = copy[h] * 0.5 + copy[h - 1] * 0.5;
  mem_free(&copy);
  return m;
}

// A negative kind marks a dense factor. Both solvers take out before in, unlike the products
// below.
int stat_factor_solve(CholFactor *factor, const double *in, double *out) {
  if (factor->kind < 0) return la_dense_chol_solve(factor, 'U', 'T', out, in);
  return chol_sparse_solve(factor, out, in);
}

int stat_factor_times(CholFactor *factor, const double *in, double *out) {
  if (factor->kind < 0) return la_dense_factor_times(factor, 'U', 'T', in, out);
  return la_chol_apply_factor(factor, in, out);
}
