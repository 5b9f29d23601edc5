// Interval routines of the evaluator: every result encloses the operator's values over
// the operand ranges.  The result cells may be the first operand's own cells.  Where a
// routine returns a status, 0 is success.
#pragma once

// Ends never pass this cap.
constexpr double kIaCap = 1e300;

// x rounded outward as a lower end and as an upper end.
double ia_round_down(double x);
double ia_round_up(double x);

void ia_add(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_sub(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_mul(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_div(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_neg(double l, double u, double *lo, double *up);
void ia_sqr(double l, double u, double *lo, double *up);

// a^b over a box of bases and exponents; always 0.
int ia_pow(double la, double ua, double lb, double ub, double *lo, double *up);
// One end of the range of c^trunc(n): the lower for dir = -1, the upper for dir = 1.
double ia_pow_int(double c, double n, int dir);

// The intersection (0, or 3 when empty; null result pointers are skipped), its
// element-wise form (3 at the first empty element), the element-wise hull, and the
// overlap test (5 when the ranges overlap or touch, 1 when apart).  Ends apart by at
// most 1e-10 max(1, |u|, |v|) touch.
int ia_intersect(double la, double ua, double lb, double ub, double *lo, double *up);
int ia_intersect_vec(int n, const double *la, const double *ua, const double *lb,
                     const double *ub, double *lo, double *up);
void ia_hull_vec(int n, const double *la, const double *ua, const double *lb, const double *ub,
                 double *lo, double *up);
int ia_overlap_test(double la, double ua, double lb, double ub);

// abs, sign, the integer part toward zero, and that part less one for negative ends.
void ia_abs(double l, double u, double *lo, double *up);
void ia_sign(double l, double u, double *lo, double *up);
void ia_floor(double l, double u, double *lo, double *up);
void ia_int(double l, double u, double *lo, double *up);
// The remainder, the wrap operator and rounding a to b decimal places.
void ia_mod(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_wrap(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_round_digits(double la, double ua, double lb, double ub, double *lo, double *up);

// The 0/1 range of a comparison: [1, 1] when it holds for every pair of points of the
// two ranges, [0, 0] when for none, [0, 1] otherwise.
void ia_eq(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_ne(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_le(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_ge(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_lt(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_gt(double la, double ua, double lb, double ub, double *lo, double *up);

int ia_sqrt(double l, double u, double *lo, double *up);
int ia_log10(double l, double u, double *lo, double *up);
int ia_ln(double l, double u, double *lo, double *up);
int ia_xlnx(double l, double u, double *lo, double *up);
int ia_xlog10x(double l, double u, double *lo, double *up);
// ln Gamma; constants is the address of the instruction list's five operand constants.
int ia_lgm(double l, double u, double *lo, double *up, const double *constants);

void ia_exp(double l, double u, double *lo, double *up);
void ia_sin(double l, double u, double *lo, double *up);
void ia_cos(double l, double u, double *lo, double *up);
void ia_tan(double l, double u, double *lo, double *up);
void ia_asin(double l, double u, double *lo, double *up);
void ia_acos(double l, double u, double *lo, double *up);
void ia_atan(double l, double u, double *lo, double *up);
void ia_sinh(double l, double u, double *lo, double *up);
void ia_cosh(double l, double u, double *lo, double *up);
void ia_tanh(double l, double u, double *lo, double *up);
void ia_asinh(double l, double u, double *lo, double *up);
void ia_acosh(double l, double u, double *lo, double *up);
void ia_atanh(double l, double u, double *lo, double *up);
// The standard normal distribution function, its linear loss, its density and its
// inverse.
void ia_psn(double l, double u, double *lo, double *up);
void ia_psl(double l, double u, double *lo, double *up);
void ia_normdens(double l, double u, double *lo, double *up);
void ia_normsinv(double l, double u, double *lo, double *up);

// Two-operand operators over the box of the two ranges, in the operator's own order.
void ia_atan2(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_logb(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_xexpnax(double la, double ua, double lb, double ub, double *lo, double *up);
// The present values of an annuity and of a single payment (rate, periods), the Erlang
// loss and waiting probabilities (load, servers) and the Poisson distribution function
// (mean, count).
void ia_fpa(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_fpl(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_pel(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_peb(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_pps(double la, double ua, double lb, double ub, double *lo, double *up);
// The standard normal density of (x - mean) / sd, and the standard normal distribution
// function of (x - mean) / sd divided by sd, over the ranges of x, mean and sd.
void ia_normpdf(double lx, double ux, double lm, double um, double ls, double us, double *lo,
                double *up);
void ia_normcdf(double lx, double ux, double lm, double um, double ls, double us, double *lo,
                double *up);

// The 0/1 range of the conjunction, disjunction and negation of ranges.
void ia_and(const double *lower, const double *upper, int n, double *lo, double *up);
void ia_or(const double *lower, const double *upper, int n, double *lo, double *up);
void ia_not(double l, double u, double *lo, double *up);
// The range of IF: the then-range when the condition range lies at or beyond the
// tolerance t (at least 2.220446049250313e-16, 0 for a null address) on either side of
// 0, the else-range when it is exactly [0, 0], else the hull of both.
void ia_if(const double *tol, double lc, double uc, double lt, double ut, double le, double ue,
           double *lo, double *up);
// Sum (outward after each addition, ends clamped to 1e300), average, maximum and minimum
// of n ranges.
void ia_sum(const double *lower, const double *upper, int n, double *lo, double *up);
void ia_avg(const double *lower, const double *upper, int n, double *lo, double *up);
void ia_max(const double *lower, const double *upper, int n, double *lo, double *up);
void ia_min(const double *lower, const double *upper, int n, double *lo, double *up);
