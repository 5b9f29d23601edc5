// Ranges of the one-operand normal-distribution operators, log-gamma and x exp(-p/x),
// from the evaluator's own special functions at the ends where each function is
// monotone, and the backward step of the error function.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"
#include "global/reldiff.h"
#include "nlp/special/special.h"

namespace {

constexpr double kLgmAt = 1.4616321449653713;
constexpr double kLgmMin = -0.12148629054713904;
// The evaluator's series can lie a little below the exact minimum.
constexpr double kLgmFloor = kLgmMin - 1e-9;

// The evaluator's normal-distribution and log-gamma functions are approximations whose
// rounding noise (cancellation in the linear loss, the rational quantile formula) can
// make them dip a little against their monotone direction: their ends get a margin of
// 1e-12 relative and 1e-14 absolute on top of the outward rounding.
void finish_loose(double l, double u, double *lo, double *up) {
  const double ml = 1e-12 * std::fabs(l) + 1e-14, mu = 1e-12 * std::fabs(u) + 1e-14;
  ia_finish(l - ml, u + mu, lo, up);
}

// The log-gamma series is accurate to about 1e-11 and changes its shift at whole
// numbers, where its value can step against the function's direction: 1e-9 margins.
void finish_lgm(double l, double u, double *lo, double *up) {
  ia_finish(l - (1e-9 * std::fabs(l) + 1e-9), u + (1e-9 * std::fabs(u) + 1e-9), lo, up);
}

double cdf(double x) {
  double v = 0.0;
  ev_std_normal(&x, &v, nullptr, nullptr);
  return v;
}
double pdf(double x) {
  double v = 0.0;
  ev_std_normal(&x, nullptr, &v, nullptr);
  return v;
}
double loss(double x) {
  double v = 0.0;
  ev_std_normal(&x, nullptr, nullptr, &v);
  return v;
}

// An end of a probability: rounded outward only strictly inside (0, 1).
double prob_low(double p) { return p > 0.0 && p < 1.0 ? ia_round_down(p) : p; }
double prob_high(double p) { return p > 0.0 && p < 1.0 ? ia_round_up(p) : p; }

// ln Gamma at v, or the fallback when the evaluator refuses the argument.
double lgm(double v, double fallback) {
  double g = 0.0;
  return ev_log_gamma(1, &v, nullptr, &g, nullptr) ? fallback : g;
}

// q exp(-v / q) over the range R of q, as a range.
void scaled_exp(double v, double rl, double ru, double *lo, double *up) {
  double tl = 0.0, tu = 0.0;
  ia_div(-v, -v, rl, ru, &tl, &tu);
  ia_mul(rl, ru, ia_round_down(std::exp(tl)), ia_round_up(std::exp(tu)), lo, up);
}

// The least x with erf(x) >= v (first) or the greatest x with erf(x) <= v, by bisection
// on the evaluator's erf, so that the points where erf rounds to +-1 are kept.
double inverse_erf(double v, bool first) {
  double a = -40.0, b = 40.0;
  for (int k = 0; k < 200 && b - a > 1e-13; ++k) {
    const double m = 0.5 * (a + b);
    const double e = ev_erf(m);
    (first ? e < v : e <= v) ? a = m : b = m;
  }
  return first ? b : a;
}

// Outward rounding with a shift of 1e-5 in place of the smallest normal number.
double widen_down(double x) {
  if (x == 0.0) return -1e-5;
  if (x > 0.0) {
    const double t = x * 0.9999999999999996 - 1e-5;
    return t > 0.0 ? t : 0.0;
  }
  return x * 1.0000000000000004 - 1e-5;
}
double widen_up(double x) {
  if (x == 0.0) return 1e-5;
  if (x < 0.0) {
    const double t = x * 0.9999999999999996 + 1e-5;
    return t < 0.0 ? t : 0.0;
  }
  return x * 1.0000000000000004 + 1e-5;
}

}  // namespace

void ia_psn(double l, double u, double *lo, double *up) {
  const double pl = l < -8.0 ? 0.0 : (l > 8.0 ? cdf(8.0) : cdf(l));
  const double pu = u > 8.0 ? 1.0 : (u < -8.0 ? cdf(-8.0) : cdf(u));
  ia_put(prob_low(pl), prob_high(pu), lo, up);
}

void ia_psl(double l, double u, double *lo, double *up) {
  const double a = loss(l), b = loss(u);
  // The loss is positive: the margin stops at 0.
  finish_loose(std::min(a, b), std::max(a, b), lo, up);
  *lo = std::max(*lo, 0.0);
}

void ia_normdens(double l, double u, double *lo, double *up) {
  if (l > 0.0) return finish_loose(pdf(u), pdf(l), lo, up);
  if (u < 0.0) return finish_loose(pdf(l), pdf(u), lo, up);
  finish_loose(std::max(0.0, std::min(pdf(l), pdf(u))), pdf(0.0), lo, up);
  *lo = std::max(*lo, 0.0);
}

void ia_normsinv(double l, double u, double *lo, double *up) {
  if (l >= 1.0) return ia_finish(1e30, 1e30, lo, up);
  if (u <= 0.0) return ia_finish(-1e30, -1e30, lo, up);
  // (Quantiles within 1e-18 of 0 or 1 are the evaluator's +-1e30.)
  const double zero = 0.0, one = 1.0;
  double zl = -1e30, zu = 1e30;
  if (l > 0.0) ev_normsinv(1, &l, &zero, &one, nullptr, nullptr, nullptr, &zl, nullptr);
  if (u < 1.0) ev_normsinv(1, &u, &zero, &one, nullptr, nullptr, nullptr, &zu, nullptr);
  finish_loose(zl, zu, lo, up);
}

namespace {

// The range of the standardised point (x - mean) / sd.
void standardised(double lx, double ux, double lm, double um, double ls, double us, double *zl,
                  double *zu) {
  const double dl = lx == um ? 0.0 : lx - um, du = ux == lm ? 0.0 : ux - lm;
  ia_div(ia_round_down(dl), ia_round_up(du), ls, us, zl, zu);
}

}  // namespace

void ia_normpdf(double lx, double ux, double lm, double um, double ls, double us, double *lo,
                double *up) {
  double zl = 0.0, zu = 0.0;
  standardised(lx, ux, lm, um, ls, us, &zl, &zu);
  ia_normdens(zl, zu, lo, up);
}

// The evaluator's NORMCDF divides the distribution function by sd, so the range of the
// distribution function is divided by the range of sd (for sd below 1 the values pass 1).
void ia_normcdf(double lx, double ux, double lm, double um, double ls, double us, double *lo,
                double *up) {
  double zl = 0.0, zu = 0.0, pl = 0.0, pu = 0.0;
  standardised(lx, ux, lm, um, ls, us, &zl, &zu);
  ia_psn(zl, zu, &pl, &pu);
  ia_div(pl, pu, ls, us, lo, up);
}

int ia_lgm(double l, double u, double *lo, double *up, const double *) {
  if (l >= kLgmAt)
    finish_lgm(lgm(l, kLgmFloor), lgm(u, kIaCap), lo, up);
  else if (u == 0.0)
    finish_lgm(kLgmFloor, kIaCap, lo, up);
  else if (u < 0.0)
    ia_put(kIaCap, kIaCap, lo, up);
  else if (u > kLgmAt)
    finish_lgm(kLgmFloor, std::max(lgm(l, kIaCap), lgm(u, kIaCap)), lo, up);
  else
    finish_lgm(lgm(u, kLgmFloor), lgm(l, kIaCap), lo, up);
  return 0;
}

// q exp(-p/q) decreases in p for every q: the lower end is taken at p_hi and the upper
// at p_lo, each over the whole range of q (the corner choices at single q values miss
// values where the function is not monotone in q).
void ia_xexpnax(double pl, double pu, double ql, double qu, double *lo, double *up) {
  double l = 0.0, u = 0.0, skip = 0.0;
  scaled_exp(pu, ql, qu, &l, &skip);
  scaled_exp(pl, ql, qu, &skip, &u);
  ia_finish(l, u, lo, up);
}

int ia_bwd_erf(double wl, double wu, double *xl, double *xu) {
  auto touch = [](double u, double v) { return gop_reldiff(2, u, v, 1e-10) >= -1e-10; };
  if ((wl > 1.0 && !touch(1.0, wl)) || (wu < -1.0 && !touch(wu, -1.0))) return 3;
  // A lower end at or above 1 is taken as 1, an upper end at or below -1 as -1 (w may
  // pass them by a touching gap).
  const double vl = std::min(wl, 1.0), vu = std::max(wu, -1.0);
  const double cl = vl <= -1.0 ? -1e30 : inverse_erf(vl, true);
  const double ch = vu >= 1.0 ? 1e30 : inverse_erf(vu, false);
  const double a = std::max(widen_down(cl), -1e30);
  const double b = std::min(widen_up(ch), 1e30);
  return ia_bwd_narrow(std::min(a, b), std::max(a, b), xl, xu);
}
