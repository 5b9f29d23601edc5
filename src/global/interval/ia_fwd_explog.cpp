// Ranges of the exponential, the logarithms, x ln x, x log10 x, the square and the
// square root.  Monotone functions map the ends; x ln x splits at its minimum exp(-1).
// Ends outside a function's domain become -1e300 or 1e300 so that the range stays an
// enclosure of the values the domain gives.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"

namespace {

void log_range(double (*f)(double), double l, double u, double *lo, double *up) {
  double hi = 0.0;
  if (u > kIaCap)
    hi = kIaCap;
  else if (u > 0.0)
    hi = f(u);
  else
    hi = u == 0.0 ? -kIaCap : kIaCap;
  // A lower end beyond the cap still has a finite logarithm (about 690.8 at 1e300):
  // the cap there would lose every value of the range.
  const double low = l > 0.0 ? f(l) : -kIaCap;
  ia_finish(low, hi, lo, up);
}

void xlog_range(double (*f)(double), double l, double u, double *lo, double *up) {
  const double m = std::exp(-1.0);
  auto g = [f](double v) { return v * f(v); };
  if (l >= m) return ia_finish(g(l), g(u), lo, up);
  if (u == 0.0) return ia_finish(0.0, 0.0, lo, up);
  if (u < 0.0) return ia_finish(-kIaCap, -kIaCap, lo, up);
  const double at_low = l > 0.0 ? g(l) : 0.0;
  if (u > m) return ia_finish(g(m), std::max(g(u), at_low), lo, up);
  ia_finish(g(u), at_low, lo, up);
}

double ln(double v) { return std::log(v); }
double lg(double v) { return std::log10(v); }

}  // namespace

void ia_exp(double l, double u, double *lo, double *up) {
  ia_finish(std::exp(l), std::exp(u), lo, up);
}

int ia_ln(double l, double u, double *lo, double *up) {
  log_range(ln, l, u, lo, up);
  return 0;
}

int ia_log10(double l, double u, double *lo, double *up) {
  log_range(lg, l, u, lo, up);
  return 0;
}

void ia_logb(double la, double ua, double lb, double ub, double *lo, double *up) {
  double xl = 0.0, xu = 0.0, bl = 0.0, bu = 0.0, ql = 0.0, qu = 0.0;
  log_range(ln, la, ua, &xl, &xu);
  log_range(ln, lb, ub, &bl, &bu);
  ia_div(xl, xu, bl, bu, &ql, &qu);
  ia_finish(ql, qu, lo, up);
}

int ia_xlnx(double l, double u, double *lo, double *up) {
  xlog_range(ln, l, u, lo, up);
  return 0;
}

int ia_xlog10x(double l, double u, double *lo, double *up) {
  xlog_range(lg, l, u, lo, up);
  return 0;
}

int ia_sqrt(double l, double u, double *lo, double *up) {
  const double hi = u > 0.0 ? std::sqrt(u) : (u == 0.0 ? 0.0 : kIaCap);
  const double low = l > 0.0 ? std::sqrt(l) : (l == 0.0 ? 0.0 : -kIaCap);
  ia_finish(low, hi, lo, up);
  return 0;
}

void ia_sqr(double l, double u, double *lo, double *up) {
  if (l >= 0.0) return ia_finish(l * l, u * u, lo, up);
  if (u <= 0.0) return ia_finish(u * u, l * l, lo, up);
  ia_finish(0.0, std::max(l * l, u * u), lo, up);
}
