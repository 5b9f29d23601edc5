// The regularized incomplete beta function I_x(a, b) (series of AS 63 with Soper's
// reduction) and its inverse (AS 109 with the accuracy rule of remark R83).
#pragma once

// ln B(a, b) by the Stirling log gamma.
double dist_log_beta(double a, double b);

// Shapes from which I_x(a, b) is integrated from the density (dist_incbeta_large)
// instead of summed by the series.
constexpr double kIncbetaLargeShape = 1e5;

// I_x(a, b) for 0 < x < 1 and a, b >= kIncbetaLargeShape.
double dist_incbeta_large(double x, double a, double b);

// I_x(a, b) given lnB = ln B(a, b).  fault 1 for a or b not positive, 2 for x outside
// [0, 1] (x is returned in both cases), else 0.
double dist_incbeta(double x, double a, double b, double lnB, int *fault);

// The x with I_x(a, b) = alpha.  fault 1 for a or b not positive, 2 for alpha outside
// [0, 1] (alpha is returned), 3 when an evaluation of I_x failed, else 0.
double dist_incbeta_inv(double a, double b, double lnB, double alpha, int *fault);
