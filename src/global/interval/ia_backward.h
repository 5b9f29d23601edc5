// Backward interval steps: given the range [w_lo, w_hi] of an operator's result and the
// current operand ranges, each routine narrows the operand ranges in place to the
// values compatible with w, and returns 0, or 3 when no value is compatible (the box is
// infeasible; operands handled earlier in the call may already be narrowed).
#pragma once

// Narrows [*lo, *hi] by the candidate [cl, ch]; candidate ends that miss the range by
// at most 1e-10 max(1, |u|, |v|) snap onto it.  0, or 3 when empty.
int ia_bwd_narrow(double cl, double ch, double *lo, double *hi);

// w = x * y and w = x / y.
int ia_bwd_mul(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_div(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
// w = x^2, sqrt(x), |x|.
int ia_bwd_sqr(double wl, double wu, double *xl, double *xu);
int ia_bwd_sqrt(double wl, double wu, double *xl, double *xu);
int ia_bwd_abs(double wl, double wu, double *xl, double *xu);
// w = x^c for a number c, and w = c^y for a number c.
int ia_bwd_pow_const_exponent(double wl, double wu, double *xl, double *xu, double c);
int ia_bwd_pow_const_base(double wl, double wu, double c, double *yl, double *yu);
// Operators whose operands are left as they are (TRUNC, LGM, XEXPNAX): always 0.
int ia_bwd_none(double wl, double wu, double *xl, double *xu, double *yl, double *yu);

// w = sin, cos, tan, asin, acos, atan of x; w = atan2(y, x) on the branch x > 0 (x the
// first operand).
int ia_bwd_sin(double wl, double wu, double *xl, double *xu);
int ia_bwd_cos(double wl, double wu, double *xl, double *xu);
int ia_bwd_tan(double wl, double wu, double *xl, double *xu);
int ia_bwd_asin(double wl, double wu, double *xl, double *xu);
int ia_bwd_acos(double wl, double wu, double *xl, double *xu);
int ia_bwd_atan(double wl, double wu, double *xl, double *xu);
int ia_bwd_atan2(double wl, double wu, double *xl, double *xu, double *yl, double *yu);

// Comparisons w = (x op y): a decided w imposes the relation or its negation.
int ia_bwd_eq(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_ne(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_le(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_ge(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_lt(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_gt(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
// NOT, AND, OR and the n-operand VAND, VOR.
int ia_bwd_not(double wl, double wu, double *xl, double *xu);
int ia_bwd_and(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_or(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_vand(double wl, double wu, int n, double *lo, double *hi);
int ia_bwd_vor(double wl, double wu, int n, double *lo, double *hi);
// MAX and MIN of n operands: every operand lies at or below (at or above) w's end.
int ia_bwd_max(double wl, double wu, int n, double *lo, double *hi);
int ia_bwd_min(double wl, double wu, int n, double *lo, double *hi);
// SIGN, FLOOR (toward zero) and INT (down).
int ia_bwd_sign(double wl, double wu, double *xl, double *xu);
int ia_bwd_floor(double wl, double wu, double *xl, double *xu);
int ia_bwd_int(double wl, double wu, double *xl, double *xu);
// w = MOD(x, y) = x - y trunc(x / y), and WRAP(x, y) = x - y trunc((x - 1) / y).
int ia_bwd_mod(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_wrap(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
// w = IF(c, t, e); condType is the column type of the condition ('B' binary), tol the
// address of the global optimiser's delta tolerance (may be null).
int ia_bwd_if(const double *tol, double wl, double wu, char condType, double *cl, double *ch,
              double *tl, double *th, double *el, double *eh);

// w = sinh, cosh, tanh, asinh, acosh, atanh of x.
int ia_bwd_sinh(double wl, double wu, double *xl, double *xu);
int ia_bwd_cosh(double wl, double wu, double *xl, double *xu);
int ia_bwd_tanh(double wl, double wu, double *xl, double *xu);
int ia_bwd_asinh(double wl, double wu, double *xl, double *xu);
int ia_bwd_acosh(double wl, double wu, double *xl, double *xu);
int ia_bwd_atanh(double wl, double wu, double *xl, double *xu);
// w = exp(x), ln(x), log10(x), x ln(x), x log10(x) (x at or above 0), and
// log(x) / log(y) (x the first operand, y the base).
int ia_bwd_exp(double wl, double wu, double *xl, double *xu);
int ia_bwd_ln(double wl, double wu, double *xl, double *xu);
int ia_bwd_log10(double wl, double wu, double *xl, double *xu);
int ia_bwd_xlnx(double wl, double wu, double *xl, double *xu);
int ia_bwd_xlog10x(double wl, double wu, double *xl, double *xu);
int ia_bwd_logb(double wl, double wu, double *xl, double *xu, double *yl, double *yu);

// w = erf(x).
int ia_bwd_erf(double wl, double wu, double *xl, double *xu);

// w = PSN, PSL, NORMSINV, NORMDENS of x.
int ia_bwd_psn(double wl, double wu, double *xl, double *xu);
int ia_bwd_psl(double wl, double wu, double *xl, double *xu);
int ia_bwd_normsinv(double wl, double wu, double *xl, double *xu);
int ia_bwd_normdens(double wl, double wu, double *xl, double *xu);
// The Erlang waiting (PEB) and loss (PEL) probabilities of load x and y servers, the
// Poisson distribution function (PPS) of mean x at count y, and the present values of
// an annuity (FPA) and of one payment (FPL) at rate x over y periods.
int ia_bwd_peb(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_pel(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_pps(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_fpa(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
int ia_bwd_fpl(double wl, double wu, double *xl, double *xu, double *yl, double *yu);
