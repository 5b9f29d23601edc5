// Greatest common divisors of row coefficients and objective costs: an exact one of
// integers and a tolerant one of reals that are whole numbers up to a few decimals.
#pragma once

// The common divisor of |a| and |b| when both become whole numbers within tol·min(|a|,
// |b|) at one of the scales 1, 10, ..., 10000; 0 when they do not (or grow past 1e8
// first) and when one of them is 0.  Two values equal within min(tol, 1e-10) give the
// larger one.
double knap_gcd_real(double a, double b, double tol);

// The greatest common divisor of |a| and |b|; |the other| when one is 0.  Wide enough
// for int coefficients and for whole costs up to 9e18.
long long knap_gcd_int(long long a, long long b);
