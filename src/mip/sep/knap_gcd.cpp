/*
 * Both functions run the Euclidean algorithm; the real version first scales its arguments by
 * powers of ten until they are whole within a tolerance, then divides the result by that scale.
 */
#include "mip/sep/knap_gcd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double knap_gcd_real(double a, double b, double tol) {
  double big = std::max(std::fabs(a), std::fabs(b));
  double small = std::min(std::fabs(a), std::fabs(b));
  if (std::fabs(big - small) < std::min(1e-10, tol)) return big;
  if (small == 0.0) return 0.0;
  const double t = tol * small;  // from the unscaled value, kept at every scale
  double scale = 1.0;
  bool accepted = false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (big > 1e8) return 0.0;
    // For 0.5 and 0.75 the scales 1 and 10 fail, and 100 gives 50 and 75, whose divisor 25 returns
    // as 0.25.
    if (std::trunc(small + t / 2.0) + t >= small && std::trunc(big + t / 2.0) + t >= big) {
      accepted = true;
      break;
    }
    big *= 10.0;
    small *= 10.0;
    scale *= 10.0;
  }
  if (!accepted) return 0.0;
  // The limit of 1e8 above keeps both values within int.
  int p = static_cast<int>(std::trunc(big + t));
  int q = static_cast<int>(std::trunc(small + t));
  while (q != 0) {
    const int r = p % q;
    p = q;
    q = r;
  }
  return p / scale;
}

long long knap_gcd_int(long long a, long long b) {
  // Magnitudes in unsigned arithmetic: |LLONG_MIN| does not fit a long long.
  using U = unsigned long long;
  U x = a < 0 ? 0ull - static_cast<U>(a) : static_cast<U>(a);
  U y = b < 0 ? 0ull - static_cast<U>(b) : static_cast<U>(b);
  while (y != 0) {
    const U r = x % y;
    x = y;
    y = r;
  }
  return static_cast<long long>(x);
}
