// Pieces of the normal distribution that the lognormal shares: the cut of the
// standardised tails and Acklam's approximation of the standard normal quantile.
#pragma once

// The standard point where the normal density falls to 1e-15:
// sqrt(-2 ln(1e-15 sqrt(2 pi))).
constexpr double DIST_NORMAL_ZCUT = 8.199980227013494;
// sqrt(2 pi), the normalising constant of the normal densities.
constexpr double DIST_SQRT_2PI = 2.506628274630684;

// The standard normal quantile of 0 < p < 1 by Acklam's rational approximation (lower
// tail below 0.02425, central part, upper tail above 0.97575), without refinement; its
// relative error stays below 1.15e-9.
double dist_acklam_quantile(double p);
