// The relative difference of two numbers as the global optimiser measures widths.
#pragma once

// a - b: mode 0 absolute; mode 1 divided by max(|a|, |b|) when that exceeds tol;
// mode 2 the smaller in magnitude of the absolute and the relative difference.
double gop_reldiff(int mode, double a, double b, double tol);
