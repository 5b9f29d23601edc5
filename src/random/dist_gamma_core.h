// Numerical core of the gamma, chi-square and exponential distributions, on a scale
// theta > 0 and a shape alpha > 0: log gamma, density, incomplete gamma function, tail
// limits, tail truncation and the quantile search.
#pragma once

// ln Gamma(alpha): ln((n)!) for near-integer alpha <= 12 (n = round(alpha) - 1), else
// the Stirling series.
double dist_gamma_lngamma(double alpha);

// Density at x > 0 given lng = ln Gamma(alpha).
double dist_gamma_density(double x, double theta, double alpha, double lng);

// Regularized lower incomplete gamma function P(alpha, y) for y >= 0 (AS 32): a series
// for y <= 1 or y < alpha, a continued fraction above.  y = +inf gives 1.
double dist_incgamma(double alpha, double y, double lng);

// The x where the density falls to 1e-15: which = 1 the right tail, 2 the left, other
// values the left tail for alpha > 1 and the right one otherwise.  0 or 2349 (the point
// written in both cases), or 2351 for the left tail of alpha <= 1 (nothing written).
int dist_gamma_tail_limit(double theta, double alpha, double which, double *result);

// A density or CDF value v at x after the tail truncation.  *out always receives a
// value; *written is false when the function must leave its caller's result untouched
// (a failed tail search for alpha > 1).
int dist_gamma_truncate(bool cdf, double x, double theta, double alpha, double v, double *out,
                        bool *written);

// The p-quantile for 0 <= p <= 1 (the level already checked).  *written as above.
int dist_gamma_quantile(double theta, double alpha, double p, double *out, bool *written);
