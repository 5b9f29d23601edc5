// Scalar special functions shared by the evaluator's operators, the interval routines
// and the distribution functions.  Each is a plain function of its arguments, without
// state.  Routines that return a status give 0, or 11 when the value rests on an
// argument outside the function's domain.
//
// A mode argument is the evaluator's work code: 2 (derivative work) asks for the
// derivatives as well, any other value for the value only.  Derivative inputs (dx, ...)
// are the derivatives of the arguments by whatever the caller differentiates by; the
// routine returns the chained derivative.  `constants` is the address of the
// instruction list's five operand constants, of which the fifth (5e-15) is the
// magnitude at or below which a number counts as zero; a null address reads 5e-15.
#pragma once

// erf(x) = (2/sqrt(pi)) * integral of exp(-t^2) from 0 to x, for any real x; odd in x
// and within [-1, 1].  A NaN argument gives NaN.
double ev_erf(double x);
// erfc(y) = 1 - erf(y) without the cancellation of that difference: beyond 0.46875 it is
// the complement that ev_erf itself forms, so that small values keep their digits.
double ev_erfc_upper(double y);

// The standard normal distribution function, density and linear loss
// E[max(Z - x, 0)] (floored at 4.450147717014403e-308) at *x; null outputs are skipped.
int ev_std_normal(const double *x, double *cdf, double *pdf, double *loss);

// ln Phi(x) and the ratio phi(x) / Phi(x) of the standard normal density to the
// distribution function, accurate in both tails (ln(1 - Phi(x)) is ln Phi(-x)).  A NaN
// argument gives NaN.
void ev_log_std_normal(double x, double *logcdf, double *ratio);

// a + b * z with z the standard normal quantile of p (Odeh and Evans); a probability
// within 1e-18 of 0 or 1, outside [0, 1] or NaN gives z = -1e30 or +1e30.  In mode 2
// *deriv (may be null) receives z db + da + b dz.
int ev_normsinv(int mode, const double *p, const double *a, const double *b, const double *dp,
                const double *da, const double *db, double *value, double *deriv);

// ln Gamma(x) by Stirling's series after shifting x to at least 7; in mode 2 *deriv
// receives digamma(x) * dx.  x at or below 8e-8 (or NaN) gives 16.63555 and -1.25e7
// with status 11.
int ev_log_gamma(int mode, const double *x, const double *dx, double *value, double *deriv);

// ln(x + sqrt(x^2 + 1)), ln(x + sqrt(x^2 - 1)) and ln((1 + x) / (1 - x)) / 2, without a
// domain test.
double ev_asinh(double x);
double ev_acosh(double x);
double ev_atanh(double x);

// The angle in (-pi, pi] of the point (p, q), the value of atan2(q, p).  A second
// coordinate of negative zero counts as zero: the negative p axis gives pi, never -pi
// (the math library's atan2(-0, p) is -pi for negative p).
double ev_atan2(double q, double p);

// x to the integer power n by repeated products (1.0 for n = 0).
double ev_powi(double x, int n);

// x^y for the power operator, guarded against zero and negative bases and overflow;
// in mode 2 the total derivative (dx y / x + ln(x) dy) x^y and the two partials are
// written where their outputs are given.  Status 11 for 0 to a power at most the zero
// threshold, a negative base with a fractional exponent, and a power that overflows
// (in mode 0 any power of a base above 1 that leaves the double range).
int ev_pow_deriv(int mode, double x, double y, double dx, double dy, const double *constants,
                 double *value, double *total, double *byX, double *byY);

// A pseudo-random number in [0, 1) that depends on the seed alone; the seed is
// rewritten with the fractional part of its magnitude.
int ev_rand(double *seed, double *value);

// The integer part of x toward zero, moved to the next integer away from zero when x
// lies within 1.1 * 10^(e - 14) of it (e the integer part of log10|x|); slope 1.0.
int ev_snap_int(const double *x, const double *constants, double *integer, double *slope);

// x rounded to n decimal places (n clamped to [-14, 14] and snapped to an integer):
// half away from zero, away from zero, or toward zero.
int ev_round(double x, double n, const double *constants, double *out);
int ev_roundup(double x, double n, const double *constants, double *out);
int ev_rounddown(double x, double n, const double *constants, double *out);

// --- Queueing and Poisson-loss functions ---------------------------------------------
// Non-integer server counts and populations interpolate linearly between the exact
// integer cases, which are summed by term ratios around the most likely state; very
// large arguments switch to normal approximations.

// Erlang loss probability B(s, a) of load a and s servers; status 11 (outputs 0) for a
// negative argument.  Null outputs are skipped.
int ev_op_pel(int mode, const double *a, const double *s, const double *da, const double *ds,
              double *value, double *deriv);
// Probability of waiting W(s, a) of the queue with s servers; as ev_op_pel.
int ev_op_peb(int mode, const double *a, const double *s, const double *da, const double *ds,
              double *value, double *deriv);
// Poisson linear loss E[max(X - s, 0)] for X Poisson with mean a.  The loss output is
// required, the derivative output in mode 2.
int ev_op_ppl(int mode, const double *a, const double *s, const double *da, const double *ds,
              double *loss, double *deriv);
// Mean number of units in a system of load A with S servers and N sources.
int ev_op_pfs(int mode, const double *A, const double *S, const double *N, const double *dA,
              const double *dS, const double *dN, double *value, double *deriv);
// The mean number in the system for an integer server count S, summed from state k0,
// and its derivative by the load (through dA).
int ev_pfs_sum(int mode, double A, int S, double N, int k0, double dA, double *E, double *dE);

// --- Distribution functions with non-integer parameters ------------------------------
// Each takes its arguments and then their derivatives by address and writes the value
// and, in mode 2, its chained derivative.  A parameter that must be an integer for the
// classical series (degrees of freedom, trial count, sample size) is interpolated
// linearly between its neighbouring integers.  The _int forms take it integer-valued.
// Status 11 for nu <= 0 in the t and chi-square series, and for nu < 1 in their
// interpolating forms, whose value nu - 1 then measures the violation.

// P(T <= x), T Student t with nu degrees of freedom (the normal limit from 214748000).
int ev_t_cdf(int mode, const double *x, const double *nu, const double *dx, const double *dnu,
             double *value, double *deriv);
int ev_t_cdf_int(int mode, const double *x, const double *nu, const double *dx,
                 const double *dnu, double *value, double *deriv);
// P(X <= x), X chi-square with nu degrees of freedom (the normal limit from 200).
int ev_chisq_cdf(int mode, const double *x, const double *nu, const double *dx,
                 const double *dnu, double *value, double *deriv);
int ev_chisq_cdf_int(int mode, const double *x, const double *nu, const double *dx,
                     const double *dnu, double *value, double *deriv);
// P(X <= x), X binomial with n trials of success probability p; a fractional x
// interpolates between the neighbouring counts.
int ev_binom_cdf(int mode, const double *p, const double *n, const double *x, const double *dp,
                 const double *dn, const double *dx, double *value, double *deriv);
int ev_binom_cdf_int(int mode, const double *p, const double *n, const double *x,
                     const double *dp, const double *dn, const double *dx, double *value,
                     double *deriv);
// P(F <= x), F with m numerator and n denominator degrees of freedom.
int ev_f_cdf(int mode, const double *m, const double *n, const double *x, const double *dm,
             const double *dn, const double *dx, double *value, double *deriv);
int ev_f_cdf_int(int mode, int m, int n, const double *x, const double *dx, double *value,
                 double *deriv);
// P(X <= x), X hypergeometric: a sample of n from a population N holding K successes;
// status 11 for n above 2147483646 and for parameters without a distribution (N < 1,
// K or n outside [0, N]).
int ev_hypgeo_cdf(int mode, const double *N, const double *K, const double *n, const double *x,
                  const double *dN, const double *dK, const double *dn, const double *dx,
                  double *value, double *deriv);
int ev_hypgeo_cdf_int(int mode, const double *N, const double *K, int n, const double *x,
                      const double *dN, const double *dK, const double *dx, double *value,
                      double *deriv);
// The exponential quantile -mean ln(1 - p), the uniform quantile lo + (hi - lo) p and the
// triangular quantile of (p, lo, mode c, hi).  Arguments outside the domain give status
// 11 with the sum of their (negative) distances from it as the value.
int ev_expo_inv(int mode, const double *p, const double *mean, const double *dp,
                const double *dmean, double *value, double *deriv);
int ev_unif_inv(int mode, const double *p, const double *lo, const double *hi, const double *dp,
                const double *dlo, const double *dhi, double *value, double *deriv);
int ev_tria_inv(int mode, const double *p, const double *lo, const double *c, const double *hi,
                const double *dp, const double *dlo, const double *dc, const double *dhi,
                double *value, double *deriv);
