// The four-operand distribution operators: the triangular distribution function,
// density and quantile (TRIAN, TRIADENS and TRIANINV take low, mode, high and then the
// point or probability; TRIAINV the probability first), and the hypergeometric
// distribution function, mass and quantile (population, the two counts, then the point
// or probability; all integers but the probability).  The distribution functions take
// (point, low, high, mode) and (point, population, second count, first count).
#include <cmath>

#include "nlp/eval/op_dist.h"

namespace {

constexpr double kLow = 1e-10, kHigh = 0.9999999999;

using Diff = EvDistDiffs<4>;

int triangular(int code, const double *a, bool deriv, double *value, double *P) {
  const bool pFirst = code == EP_TRIAINV;
  // Operands as (point, low, high, mode).
  const int ix = pFirst ? 0 : 3, ilo = pFirst ? 1 : 0, imode = pFirst ? 2 : 1, ihi = pFirst ? 3 : 2;
  auto tri = [=](int (*g)(double, double, double, double, double *)) -> EvDistFn {
    return [=](const double *o, double *out) { return g(o[ix], o[ilo], o[ihi], o[imode], out); };
  };
  const bool quantile = code == EP_TRIANINV || code == EP_TRIAINV;
  const EvDistFn f = tri(quantile           ? KXcalcCdfInverseTriangular
                         : code == EP_TRIAN ? KXcalcCdfTriangular
                                            : KXcalcPdfTriangular);
  bool (*const ok)(int) = ev_dist_ok_strict;
  if (!ok(f(a, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  double at[4] = {a[0], a[1], a[2], a[3]}, base = *value;
  if (quantile) {
    const double p = a[ix];
    if (p < kLow || p > kHigh) {
      at[ix] = p < kLow ? kLow : kHigh;
      if (!ok(f(at, &base))) return EV_DIST_FAIL;
    }
  }
  Diff d{f, a, base, ok};
  const EvDistFn density = tri(KXcalcPdfTriangular);
  auto dens = [&](double x) {
    double in[4] = {a[0], a[1], a[2], a[3]}, out = 0.0;
    in[ix] = x;
    if (d.good && !ok(density(in, &out))) d.good = false;
    return out;
  };
  for (int k = 0; k < 4; ++k) {
    if (k != ix)
      P[k] = d.D(k, at);
    else if (code == EP_TRIAN)
      P[k] = dens(a[ix]);
    else if (quantile)
      P[k] = 1.0 / dens(base);
    else
      P[k] = d.D(k, at);
  }
  return d.good ? 0 : EV_DIST_FAIL;
}

int hypergeometric(int code, const double *a, bool deriv, double *value, double *P) {
  auto F = [](int x, const double *o, double *out) {
    return KXcalcCdfHyperGeometric(x, ev_trunc_int(o[0]), ev_trunc_int(o[2]), ev_trunc_int(o[1]),
                                   out);
  };
  EvDistFn f;
  if (code == EP_PHG)
    f = [F](const double *o, double *out) { return F(ev_trunc_int(o[3]), o, out); };
  else if (code == EP_HGDENS)
    f = [](const double *o, double *out) {
      return KXcalcPdfHyperGeometric(ev_trunc_int(o[3]), ev_trunc_int(o[0]), ev_trunc_int(o[2]),
                                     ev_trunc_int(o[1]), out);
    };
  else
    f = [](const double *o, double *out) {
      int k = 0;
      const int rc = KXcalcCdfInverseHyperGeometric(o[3], ev_trunc_int(o[0]), ev_trunc_int(o[2]),
                                                    ev_trunc_int(o[1]), &k);
      *out = k;
      return rc;
    };
  if (!ev_dist_ok(f(a, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  Diff d{f, a, *value, ev_dist_ok};
  for (int k = 0; k < 3; ++k) P[k] = d.U(k);
  if (code == EP_PHGINV) {
    const int k = static_cast<int>(*value);
    double hi = 0.0, lo = 0.0;
    if (!ev_dist_ok(F(ev_next_int(k), a, &hi)) || !ev_dist_ok(F(k, a, &lo))) return EV_DIST_FAIL;
    P[3] = 1.0 / (hi - lo);
  } else {
    P[3] = d.U(3);
  }
  return d.good ? 0 : EV_DIST_FAIL;
}

}  // namespace

int ev_dist4_rule(int code, const double *a, bool deriv, double *value, double *P) {
  switch (code) {
    case EP_TRIAN: case EP_TRIADENS: case EP_TRIANINV: case EP_TRIAINV:
      return triangular(code, a, deriv, value, P);
    case EP_PHG: case EP_HGDENS: case EP_PHGINV:
      return hypergeometric(code, a, deriv, value, P);
    default:
      return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  }
}

int ev_op_dist4(EvalCall &c, int code) { return ev_dist_case(c, code, 4, ev_dist4_rule, false); }
