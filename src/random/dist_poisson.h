// Poisson pieces shared by the point functions and the CDF-table forms.
#pragma once

// Means above this are refused (2348): the walk's range and the arguments and quantiles
// must stay within the int range.
constexpr double DIST_POISSON_MAX_MEAN = 2e9;

// 0 for a mean the Poisson functions take (0 <= lambda <= DIST_POISSON_MAX_MEAN), else
// 2348; `least` is the smallest mean accepted (0, or 0.01 for the quantile).
int dist_poisson_check(double lambda, double least);

// The checks of the density and CDF forms: dist_poisson_check with least 0, then 2347
// with 0 written for an x below the support.
int dist_poisson_check_x(int x, double lambda, double *result);

// Fills a prepared CDF table (header of 6: lambda in slot 5) for lambda >= 0: 0, or
// 2350 when a pass does not fit (slot 0 is then 0, so the next call fills again).
int dist_poisson_fill(double lambda, double *table);
