// Random permutations drawn from a generator, and small statistics of arrays: the
// mean, skewness, excess kurtosis and median, and the products with a Cholesky factor
// that correlation induction works with.
#pragma once

#include "factor/containers.h"
#include "kavor.h"

// out[0..n-1] := a random permutation of 1..n (Fisher-Yates); n <= 0 leaves out alone.
// One uniform is drawn for each position but the last.
void rg_permutation(KXrg g, int n, int *out);

// For n >= 1 values.  skewness and kurtosis take the mean and variance they are about.
double stat_mean(int n, const double *x);
double stat_skewness(int n, const double *x, double mean, double variance);
double stat_kurtosis(int n, const double *x, double mean, double variance);
// The median of a copy (sorted first when sort is non-zero); 1e30 when the copy cannot
// be allocated.
double stat_median(int n, const double *x, int sort);

// With E = F F' the matrix the factor belongs to: out := F^-1 in and out := F in.  A
// dense factor holds U of E = U'U (F = U'), a sparse one the permuted, scaled LDL'
// factor.  The factor routine's error code.
int stat_factor_solve(CholFactor *factor, const double *in, double *out);
int stat_factor_times(CholFactor *factor, const double *in, double *out);
