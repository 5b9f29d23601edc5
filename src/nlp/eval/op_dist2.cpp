// The two-operand distribution operators: distribution functions, quantiles and
// densities of Student's t, chi-square, geometric, logarithmic and exponential
// distributions.  The parameter comes first and the point or probability second, except
// in EXPOINV (probability, then the mean).  A value at or below -Z is a counted fault,
// except for the t quantile, which is negative for probabilities below one half.
#include <algorithm>
#include <cmath>

#include "nlp/eval/op_dist.h"

namespace {

constexpr double kLow = 1e-10, kHigh = 0.9999999999;

using K2 = int (*)(double, double, double *);
using I2 = int (*)(int, double, double *);
using Q2 = int (*)(double, double, int *);

// The differences plus the direct calls of the library's distribution routines.
struct Diff : EvDistDiffs<2> {
  double call(K2 g, double x, double par) {
    double out = 0.0;
    if (good && !ok(g(x, par, &out))) good = false;
    return out;
  }
  double call(I2 g, int x, double par) {
    double out = 0.0;
    if (good && !ok(g(x, par, &out))) good = false;
    return out;
  }
};

// Student's t and chi-square: functions of a real point and the degrees of freedom.
int real_point(int code, const double *a, bool deriv, double *value, double *P) {
  const bool t = code == EP_PTD || code == EP_PTDINV || code == EP_TDENS;
  const K2 cdf = t ? KXcalcCdfStudentsT : KXcalcCdfChiSquare;
  const K2 pdf = t ? KXcalcPdfStudentsT : KXcalcPdfChiSquare;
  const K2 inv = t ? KXcalcCdfInverseStudentsT : KXcalcCdfInverseChiSquare;
  const bool quantile = code == EP_PTDINV || code == EP_PCXINV;
  const bool density = code == EP_TDENS || code == EP_CXDENS;
  const K2 g = quantile ? inv : density ? pdf : cdf;
  const EvDistFn f = [g](const double *o, double *out) { return g(o[1], o[0], out); };
  // The chi-square quantile works on its probability kept inside (0, 1).
  double b[2] = {a[0], a[1]};
  if (code == EP_PCXINV) b[1] = b[1] < kLow ? kLow : std::min(b[1], kHigh);
  if (!ev_dist_ok(f(b, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  Diff d{f, b, *value, ev_dist_ok};
  P[0] = d.D(0);
  if (quantile)
    P[1] = 1.0 / d.call(pdf, *value, a[0]);
  else if (density)
    P[1] = d.D(1);
  else
    P[1] = d.call(pdf, a[1], a[0]);
  return d.good ? 0 : EV_DIST_FAIL;
}

// Geometric and logarithmic: integer points truncated toward zero.
int integer_point(int code, const double *a, bool deriv, double *value, double *P) {
  const bool geo = code == EP_PGE || code == EP_PGEINV || code == EP_GEDENS;
  bool (*const ok)(int) = geo ? ev_dist_ok_strict : ev_dist_ok;
  const I2 cdf = geo ? KXcalcCdfGeometric : KXcalcCdfLogarithmic;
  const I2 pdf = geo ? KXcalcPdfGeometric : KXcalcPdfLogarithmic;
  const Q2 inv = geo ? KXcalcCdfInverseGeometric : KXcalcCdfInverseLogarithmic;
  const bool quantile = code == EP_PGEINV || code == EP_PLGINV;
  EvDistFn f;
  if (quantile) {
    f = [inv](const double *o, double *out) {
      int k = 0;
      const int rc = inv(o[1], o[0], &k);
      *out = k;
      return rc;
    };
  } else {
    const I2 g = code == EP_GEDENS || code == EP_LGDENS ? pdf : cdf;
    f = [g](const double *o, double *out) { return g(ev_trunc_int(o[1]), o[0], out); };
  }
  if (!ok(f(a, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  Diff d{f, a, *value, ok};
  if (code == EP_PGE)
    P[0] = (a[1] + 1.0) * std::pow(1.0 - a[0], a[1]);
  else
    P[0] = d.D(0);
  if (quantile) {
    const int k = static_cast<int>(*value);
    const double hi = d.call(cdf, ev_next_int(k), a[0]), lo = d.call(cdf, k, a[0]);
    P[1] = 1.0 / (hi - lo);
  } else {
    P[1] = d.U(1);
  }
  return d.good ? 0 : EV_DIST_FAIL;
}

// The exponential distribution of a rate (EXPOINV: of a mean).
int exponential(int code, const double *a, bool deriv, double *value, double *P) {
  if (code == EP_EXPOINV && a[1] == 0.0) return EV_DIST_FAIL;
  const EvDistFn f = [code](const double *o, double *out) {
    switch (code) {
      case EP_EXPN: return KXcalcCdfExponential(o[1], o[0], out);
      case EP_EXPDENS: return KXcalcPdfExponential(o[1], o[0], out);
      case EP_EXPNINV: return KXcalcCdfInverseExponential(o[1], o[0], out);
      default: return KXcalcCdfInverseExponential(o[0], 1.0 / o[1], out);
    }
  };
  if (!ev_dist_ok(f(a, value))) return EV_DIST_FAIL;
  const bool quantile = code == EP_EXPNINV || code == EP_EXPOINV;
  const double rate = code == EP_EXPOINV ? 1.0 / a[1] : a[0];
  if (!deriv) return 0;
  double qc = *value;
  if (quantile) {
    // Beyond the band the partials use the quantile at the clamped probability, and
    // that call decides success.
    const double p = code == EP_EXPOINV ? a[0] : a[1];
    if (p > kHigh || p < kLow) {
      const double pc = p > kHigh ? kHigh : kLow;
      if (!ev_dist_ok(KXcalcCdfInverseExponential(pc, rate, &qc))) return EV_DIST_FAIL;
    }
  }
  Diff d{f, a, *value, ev_dist_ok};
  switch (code) {
    case EP_EXPN: {
      const double dens = d.call(KXcalcPdfExponential, a[1], a[0]);
      P[0] = a[1] * dens / a[0];
      P[1] = dens;
      break;
    }
    case EP_EXPDENS:
      P[0] = *value / a[0] - a[1] * *value;
      P[1] = -a[0] * *value;
      break;
    case EP_EXPNINV:
      P[0] = -qc / a[0];
      P[1] = 1.0 / d.call(KXcalcPdfExponential, qc, a[0]);
      break;
    default:  // EP_EXPOINV
      P[0] = 1.0 / d.call(KXcalcPdfExponential, qc, rate);
      P[1] = qc / a[1];
      break;
  }
  return d.good ? 0 : EV_DIST_FAIL;
}

int rule(int code, const double *a, bool deriv, double *value, double *P) {
  switch (code) {
    case EP_PTD: case EP_PTDINV: case EP_TDENS: case EP_PCX: case EP_PCXINV: case EP_CXDENS:
      return real_point(code, a, deriv, value, P);
    case EP_PGE: case EP_PGEINV: case EP_GEDENS: case EP_PLG: case EP_PLGINV: case EP_LGDENS:
      return integer_point(code, a, deriv, value, P);
    case EP_EXPN: case EP_EXPNINV: case EP_EXPDENS: case EP_EXPOINV:
      return exponential(code, a, deriv, value, P);
    default:
      return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  }
}

}  // namespace

int ev_op_dist2(EvalCall &c, int code) {
  return ev_dist_case(c, code, 2, rule, code != EP_PTDINV);
}
