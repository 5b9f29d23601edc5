// The three-operand distribution operators: distribution functions, quantiles and
// densities of the binomial, negative binomial, F, normal, uniform, beta, Cauchy, gamma,
// Gumbel, Laplace, logistic, lognormal, Pareto and Weibull distributions, the
// finite-source queue, and the normal functions of a point, a mean and a deviation.
// The two parameters come first and the point or probability last, except in NORMINV
// and UNIFINV (probability first) and NORMPDF and NORMCDF (point, mean, deviation).
//
// Partials are closed forms where the distribution gives one, forward differences (D)
// in continuous parameters and unit differences (U) in integer ones.  Some quantiles
// take their partials at the probability clamped to [1e-10, 0.9999999999], where the
// quantile and the density stay finite.
#include <algorithm>
#include <cmath>

#include "nlp/eval/op_dist.h"
#include "nlp/special/special.h"

namespace {

constexpr double kLow = 1e-10, kHigh = 0.9999999999;

using K3 = int (*)(double, double, double, double *);

// The partials of one rule: differences of the value function f against the value v;
// a failing call makes the whole operator fail.
struct Partials {
  const EvDistFn &f;
  const double *a;
  double v;
  bool good = true;
  double D(int k, const double *at = nullptr) {
    double p = 0.0;
    if (good && !ev_dist_diff(f, at ? at : a, 3, k, v, ev_dist_ok, &p)) good = false;
    return p;
  }
  double U(int k, const double *at = nullptr) {
    double p = 0.0;
    if (good && !ev_dist_unit(f, at ? at : a, 3, k, ev_dist_ok, &p)) good = false;
    return p;
  }
  // A call made for a partial.
  double call(K3 g, double x, double p1, double p2) {
    double out = 0.0;
    if (good && !ev_dist_ok(g(x, p1, p2, &out))) good = false;
    return out;
  }
};

// The value function of a distribution of (point, p1, p2) on the operands (p1, p2, point).
EvDistFn last_point(K3 g) {
  return [g](const double *o, double *out) { return g(o[2], o[0], o[1], out); };
}

double clamp_p(double p, bool upper) {
  if (p < kLow) return kLow;
  if (upper && p > kHigh) return kHigh;
  return p;
}

struct Family {
  K3 cdf, pdf, inv;
};

bool family(int code, Family *f) {
  switch (code) {
    case EP_NRM: case EP_NRMDENS: case EP_NRMINV: case EP_NORMINV:
      *f = {KXcalcCdfNormal, KXcalcPdfNormal, KXcalcCdfInverseNormal}; return true;
    case EP_UNIFM: case EP_UNIFDENS: case EP_UNIFMINV: case EP_UNIFINV:
      *f = {KXcalcCdfUniform, KXcalcPdfUniform, KXcalcCdfInverseUniform}; return true;
    case EP_PBT: case EP_BTDENS: case EP_PBTINV:
      *f = {KXcalcCdfBeta, KXcalcPdfBeta, KXcalcCdfInverseBeta}; return true;
    case EP_PCC: case EP_CCDENS: case EP_PCCINV:
      *f = {KXcalcCdfCauchy, KXcalcPdfCauchy, KXcalcCdfInverseCauchy}; return true;
    case EP_PGA: case EP_GADENS: case EP_PGAINV:
      *f = {KXcalcCdfGamma, KXcalcPdfGamma, KXcalcCdfInverseGamma}; return true;
    case EP_PGU: case EP_GUDENS: case EP_PGUINV:
      *f = {KXcalcCdfGumbel, KXcalcPdfGumbel, KXcalcCdfInverseGumbel}; return true;
    case EP_PLA: case EP_LADENS: case EP_PLAINV:
      *f = {KXcalcCdfLaplace, KXcalcPdfLaplace, KXcalcCdfInverseLaplace}; return true;
    case EP_LGT: case EP_LGTDENS: case EP_LGTINV:
      *f = {KXcalcCdfLogistic, KXcalcPdfLogistic, KXcalcCdfInverseLogistic}; return true;
    case EP_LGNM: case EP_LGNMDENS: case EP_LGNMINV:
      *f = {KXcalcCdfLogNormal, KXcalcPdfLogNormal, KXcalcCdfInverseLogNormal}; return true;
    case EP_PPT: case EP_PTDENS: case EP_PPTINV:
      *f = {KXcalcCdfPareto, KXcalcPdfPareto, KXcalcCdfInversePareto}; return true;
    case EP_PWB: case EP_WBDENS: case EP_PWBINV:
      *f = {KXcalcCdfWeibull, KXcalcPdfWeibull, KXcalcCdfInverseWeibull}; return true;
    case EP_PFD: case EP_FDENS: case EP_PFDINV:
      *f = {KXcalcCdfFDist, KXcalcPdfFDist, KXcalcCdfInverseFDist}; return true;
    default: return false;
  }
}

// The finite-source queue: value and, in derivative work, the three partials as the
// routine's derivative along each unit direction.
int finite_source(const double *a, bool deriv, double *value, double *P) {
  if (a[0] < 0 || a[1] < 1 || a[2] < 0) return EV_DIST_COUNTED;
  double d = 0.0;
  if (!deriv) return ev_op_pfs(1, &a[0], &a[1], &a[2], &d, &d, &d, value, nullptr);
  for (int k = 0; k < 3; ++k) {
    double u[3] = {0.0, 0.0, 0.0};
    u[k] = 1.0;
    if (int rc = ev_op_pfs(2, &a[0], &a[1], &a[2], &u[0], &u[1], &u[2], value, &P[k])) return rc;
  }
  return 0;
}

// NORMPDF and NORMCDF: the standard normal density of z = (x - mean) / sd, and the
// distribution function of z divided by sd.  No operand is checked beforehand; a zero
// deviation that leaves no number (the density at the mean, 0 / 0, and the distribution
// function over 0) is a counted fault, so that NaN or inf never comes back as a value
// with status 0.  Where the density has its limit 0 (a point off the mean) it is kept.
int normal_of_point(int code, const double *a, double *value, double *P) {
  const double sd = a[2], z = (a[0] - a[1]) / sd;
  double cdf = 0.0, pdf = 0.0;
  ev_std_normal(&z, &cdf, &pdf, nullptr);
  if (sd == 0.0 && !std::isfinite(code == EP_NORMPDF ? pdf : cdf / sd)) return EV_DIST_COUNTED;
  if (code == EP_NORMPDF) {
    const double zc = std::min(8.0, std::max(-8.0, z));
    *value = pdf;
    P[0] = -pdf * zc / sd;
    P[1] = -P[0];
    P[2] = -z * P[0];
  } else {
    *value = cdf / sd;
    P[0] = pdf / (sd * sd);
    P[1] = -P[0];
    P[2] = (-z * pdf - cdf) / (sd * sd);
  }
  return 0;
}

// Binomial and negative binomial: integer points (and trial counts) truncated.
int discrete(int code, const double *a, bool deriv, double *value, double *P) {
  const bool binom = code == EP_PBN || code == EP_BNDENS || code == EP_PBNINV;
  // The distribution function of an integer point with the operands' parameters.
  auto F = [binom](int k, const double *o, double *out) {
    return binom ? KXcalcCdfBinomial(k, ev_trunc_int(o[0]), o[1], out)
                 : KXcalcCdfNegativeBinomial(k, o[0], o[1], out);
  };
  EvDistFn f;
  switch (code) {
    case EP_PBN: case EP_NGBN:
      f = [F](const double *o, double *out) { return F(ev_trunc_int(o[2]), o, out); };
      break;
    case EP_BNDENS:
      f = [](const double *o, double *out) {
        return KXcalcPdfBinomial(ev_trunc_int(o[2]), ev_trunc_int(o[0]), o[1], out);
      };
      break;
    case EP_NGBNDENS:
      f = [](const double *o, double *out) {
        return KXcalcPdfNegativeBinomial(ev_trunc_int(o[2]), o[0], o[1], out);
      };
      break;
    default:  // the quantiles, an integer delivered as a double
      f = [binom](const double *o, double *out) {
        int k = 0;
        const int rc = binom ? KXcalcCdfInverseBinomial(o[2], ev_trunc_int(o[0]), o[1], &k)
                             : KXcalcCdfInverseNegativeBinomial(o[2], o[0], o[1], &k);
        *out = k;
        return rc;
      };
      break;
  }
  if (!ev_dist_ok(f(a, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  Partials p{f, a, *value};
  P[0] = binom ? p.U(0) : p.D(0);
  P[1] = p.D(1);
  if (code == EP_PBNINV || code == EP_NGBNINV) {
    const int k = static_cast<int>(*value);
    double hi = 0.0, lo = 0.0;
    if (!ev_dist_ok(F(ev_next_int(k), a, &hi)) || !ev_dist_ok(F(k, a, &lo))) return EV_DIST_FAIL;
    P[2] = 1.0 / (hi - lo);
  } else {
    P[2] = p.U(2);
  }
  return p.good ? 0 : EV_DIST_FAIL;
}

// The quantiles whose partials are taken at a clamped probability.
int clamped_quantile(int code, const Family &fam, const double *a, bool deriv, double *value,
                     double *P) {
  const EvDistFn Q = last_point(fam.inv);
  if (!ev_dist_ok(Q(a, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  const double pc = clamp_p(a[2], code != EP_PFDINV);
  double qc = *value;
  if (pc != a[2]) fam.inv(pc, a[0], a[1], &qc);
  const double at[3] = {a[0], a[1], pc};
  Partials p{Q, a, qc};
  switch (code) {
    case EP_PBTINV: P[0] = p.D(0, at); P[1] = p.D(1, at); break;
    case EP_PGAINV: P[0] = qc / a[0]; P[1] = p.D(1, at); break;
    case EP_PWBINV:
      P[0] = qc / a[0];
      P[1] = -qc * std::log(-std::log(1.0 - pc)) / (a[1] * a[1]);
      break;
    default: P[0] = p.U(0, at); P[1] = p.U(1, at); break;  // EP_PFDINV
  }
  P[2] = 1.0 / p.call(fam.pdf, qc, a[0], a[1]);
  return p.good ? 0 : EV_DIST_FAIL;
}

int continuous(int code, const Family &fam, const double *a, bool deriv, double *value,
               double *P) {
  const bool pFirst = code == EP_NORMINV || code == EP_UNIFINV;
  const bool quantile = pFirst || code == EP_NRMINV || code == EP_UNIFMINV ||
                        code == EP_PCCINV || code == EP_PGUINV || code == EP_PLAINV ||
                        code == EP_LGTINV || code == EP_LGNMINV || code == EP_PPTINV;
  const bool density = code == EP_NRMDENS || code == EP_UNIFDENS || code == EP_BTDENS ||
                       code == EP_CCDENS || code == EP_GADENS || code == EP_GUDENS ||
                       code == EP_LADENS || code == EP_LGTDENS || code == EP_LGNMDENS ||
                       code == EP_PTDENS || code == EP_WBDENS || code == EP_FDENS;
  EvDistFn f;
  if (pFirst)
    f = [g = fam.inv](const double *o, double *out) { return g(o[0], o[1], o[2], out); };
  else
    f = last_point(quantile ? fam.inv : density ? fam.pdf : fam.cdf);
  if (!ev_dist_ok(f(a, value))) return EV_DIST_FAIL;
  if (!deriv) return 0;
  const double v = *value, x = a[2];
  Partials p{f, a, v};
  switch (code) {
    // Distribution functions of (x - location) / scale.
    case EP_NRM: case EP_PCC: case EP_PGU: case EP_LGT: {
      const double d = p.call(fam.pdf, x, a[0], a[1]);
      P[2] = d;
      P[0] = -d;
      P[1] = -(x - a[0]) * d / a[1];
      break;
    }
    // Their quantiles: location + scale G(p).
    case EP_NRMINV: case EP_PCCINV: case EP_PGUINV: case EP_PLAINV: case EP_LGTINV:
      P[0] = 1.0;
      P[1] = (v - a[0]) / a[1];
      P[2] = 1.0 / p.call(fam.pdf, v, a[0], a[1]);
      break;
    case EP_NORMINV:
      P[0] = 1.0 / p.call(fam.pdf, v, a[1], a[2]);
      P[1] = 1.0;
      P[2] = (v - a[1]) / a[2];
      break;
    case EP_UNIFINV:
      P[0] = 1.0 / p.call(fam.pdf, v, a[1], a[2]);
      P[1] = p.D(1);
      P[2] = p.D(2);
      break;
    case EP_NRMDENS:
      P[2] = (a[0] - x) * v / (a[1] * a[1]);
      P[0] = -P[2];
      P[1] = p.D(1);
      break;
    case EP_LADENS: case EP_LGTDENS:
      P[2] = p.D(2);
      P[0] = -P[2];
      P[1] = p.D(1);
      break;
    case EP_UNIFM: case EP_PPT:
      P[0] = p.D(0);
      P[1] = p.D(1);
      P[2] = p.call(fam.pdf, x, a[0], a[1]);
      break;
    case EP_UNIFMINV: case EP_PPTINV:
      P[0] = p.D(0);
      P[1] = p.D(1);
      P[2] = 1.0 / p.call(fam.pdf, v, a[0], a[1]);
      break;
    case EP_PGA: case EP_PWB: {
      const double d = p.call(fam.pdf, x, a[0], a[1]);
      P[0] = -x * d / a[0];
      P[1] = p.D(1);
      P[2] = d;
      break;
    }
    case EP_PLA: {
      const double d = p.call(fam.pdf, x, a[0], a[1]);
      P[0] = -d;
      P[1] = p.D(1);
      P[2] = d;
      break;
    }
    case EP_LGNM: {
      const double d = p.call(fam.pdf, x, a[0], a[1]);
      P[0] = -x * d;
      P[1] = -x * d * (std::log(x) - a[0]) / a[1];
      P[2] = d;
      break;
    }
    case EP_LGNMINV:
      P[0] = v;
      P[1] = v * (std::log(v) - a[0]) / a[1];
      P[2] = 1.0 / p.call(fam.pdf, v, a[0], a[1]);
      break;
    case EP_PBT: {
      // Partials at the point kept inside (0, 1), against the value at the point itself.
      const double xc = std::min(kHigh, std::max(kLow, x)), at[3] = {a[0], a[1], xc};
      P[0] = p.D(0, at);
      P[1] = p.D(1, at);
      P[2] = p.call(fam.pdf, xc, a[0], a[1]);
      break;
    }
    case EP_BTDENS:
      P[0] = p.D(0);
      P[1] = p.D(1);
      if (x >= 0.99999999) {
        // Near the right end the density is differenced backward.
        const double h = 1e-7 * std::fabs(x);
        P[2] = (v - p.call(fam.pdf, x - h, a[0], a[1])) / h;
      } else {
        P[2] = p.D(2);
      }
      break;
    case EP_PFD:
      P[0] = p.U(0);
      P[1] = p.U(1);
      P[2] = p.call(fam.pdf, x, a[0], a[1]);
      break;
    case EP_FDENS:
      P[0] = p.U(0);
      P[1] = p.U(1);
      P[2] = p.D(2);
      break;
    default:  // densities differenced in all three operands
      P[0] = p.D(0);
      P[1] = p.D(1);
      P[2] = p.D(2);
      break;
  }
  return p.good ? 0 : EV_DIST_FAIL;
}

}  // namespace

int ev_dist3_rule(int code, const double *a, bool deriv, double *value, double *P) {
  switch (code) {
    case EP_PFS: return finite_source(a, deriv, value, P);
    case EP_NORMPDF: case EP_NORMCDF: return normal_of_point(code, a, value, P);
    case EP_PBN: case EP_BNDENS: case EP_PBNINV: case EP_NGBN: case EP_NGBNDENS: case EP_NGBNINV:
      return discrete(code, a, deriv, value, P);
    case EP_PBTINV: case EP_PGAINV: case EP_PWBINV: case EP_PFDINV: {
      Family fam{};
      family(code, &fam);
      return clamped_quantile(code, fam, a, deriv, value, P);
    }
    default: {
      Family fam{};
      if (!family(code, &fam)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      return continuous(code, fam, a, deriv, value, P);
    }
  }
}

int ev_op_dist3(EvalCall &c, int code) { return ev_dist_case(c, code, 3, ev_dist3_rule, false); }
