// The difference of two numbers as every gap and width test of the global optimiser
// measures it.
#pragma once

// a - b: mode 0 absolute; mode 1 divided by m = max(|a|, |b|) unless tol > m; mode 2
// the smaller in magnitude of the absolute and the relative difference (the relative
// one on a tie); any other mode 0.
double gop_reldiff(int mode, double a, double b, double tol);
