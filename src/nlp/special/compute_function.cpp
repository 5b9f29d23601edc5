// KXcomputeFunction: one special, queueing, financial or distribution operator on the
// host's numbers, without a model, by the same functions that the evaluator's operators
// use.  Operands come in instruction-list order; each row checks its operands in order
// (the first failing position goes to the output with 2025), then computes the value.
// A failing computation gives 2019, except that the distribution functions that
// truncate pass their 2353 on.
#include <cmath>
#include <limits>
#include <new>

#include "kavor.h"
#include "nlp/special/special.h"

namespace {

constexpr int kUnsupported = KXERR_FEATURE_NOT_YET_SUPPORTED;
constexpr int kInput = KXERR_ERROR_IN_INPUT;
constexpr int kFailed = KXERR_NUMERICAL_INSTABILITY;
constexpr int kTruncated = KXERR_DISTRIBUTION_VALUE_TRUNCATED;

// int(x): the operand truncated toward zero; -1 for NaN or beyond the 32-bit range, an
// integer every count and point check refuses.
int to_int(double x) {
  const double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return -1;
  return static_cast<int>(t);
}

// Maps the status of the computing function.
int mapped(int status, bool passTruncated) {
  if (status == 0) return 0;
  if (passTruncated && status == kTruncated) return kTruncated;
  return kFailed;
}

int bad(double *out, int position) {
  *out = position;
  return kInput;
}

// An integer result is stored whatever the status; it starts at 0, so that a call that
// fails before writing it leaves a defined value.
template <class Call>
int integer_result(Call call, double *out, bool passTruncated) {
  int k = 0;
  const int rc = call(&k);
  *out = k;
  return mapped(rc, passTruncated);
}

// The special, queueing and financial operators; *handled tells whether the code is one.
int special(int code, double *x, double *out, bool *handled) {
  *handled = true;
  const double zero = 0.0, one = 1.0;
  switch (code) {
    case EP_PSN: return ev_std_normal(&x[0], out, nullptr, nullptr);
    case EP_PSL: return ev_std_normal(&x[0], nullptr, nullptr, out);
    case EP_NORMDENS: return ev_std_normal(&x[0], nullptr, out, nullptr);
    case EP_LGM: {
      double d = 0.0;
      return mapped(ev_log_gamma(1, &x[0], &one, out, &d), false);
    }
    case EP_FPA:
      if (x[0] < 0) return bad(out, 0);
      if (x[1] < 0) return bad(out, 1);
      // 1 - (1 + x0)^-x1 by expm1 and log1p, so that small rates keep their digits.  A
      // rate of 0 or a subnormal one (too few digits for the quotient) gives x1, to the
      // last digit; no periods discount nothing, also at an infinite rate.
      if (x[0] < std::numeric_limits<double>::min())
        *out = x[1];
      else
        *out = x[1] == 0.0 ? 0.0 : -std::expm1(-x[1] * std::log1p(x[0])) / x[0];
      return 0;
    case EP_FPL:
      if (x[0] < 0) return bad(out, 0);
      if (x[1] < 0) return bad(out, 1);
      *out = x[0] == 0.0 || x[1] == 0.0 ? 1.0 : std::pow(1.0 + x[0], -x[1]);
      return 0;
    case EP_PEL: return mapped(ev_op_pel(1, &x[0], &x[1], &zero, &zero, out, nullptr), false);
    case EP_PEB: return mapped(ev_op_peb(1, &x[0], &x[1], &zero, &zero, out, nullptr), false);
    case EP_PPL: return mapped(ev_op_ppl(1, &x[0], &x[1], &zero, &zero, out, nullptr), false);
    case EP_PFS:
      if (x[0] < 0) return bad(out, 0);
      if (x[1] < 1) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return mapped(ev_op_pfs(1, &x[0], &x[1], &x[2], &zero, &zero, &zero, out, nullptr), false);
    case EP_RAND: return mapped(ev_rand(&x[0], out), false);
    case EP_NPV: {
      const int n = to_int(x[0]);
      if (n < 1) return bad(out, 0);
      // A rate of -1 is the pole of every discount factor: no value exists there.
      if (n >= 2 && x[1] == -1.0) return bad(out, 1);
      double s = 0.0;
      bool finite = true;
      for (int j = 2; j <= n; ++j) {
        finite = finite && std::isfinite(x[j]);
        s += x[j] * std::pow(1.0 + x[1], -(j - 1.0));
      }
      *out = s;
      // Finite operands whose present value leaves the double range (a rate next to
      // -1): the value cannot be represented, as the evaluator's fault says too.
      return finite && std::isfinite(x[1]) && !std::isfinite(s) ? kFailed : 0;
    }
    case EP_MULTINV: {
      const int n = to_int(x[0]);
      if (n < 5 || n % 2 == 0) return bad(out, 0);
      const int k = (n - 1) / 2;
      const double p = x[1];
      if (!(p >= 0.0 && p <= 1.0)) {
        *out = 1e30;
        return 0;
      }
      // The first value whose running probability reaches p; a level of 0 takes the
      // first value.
      double s = 0.0;
      for (int j = 0; j < k; ++j) {
        s += x[2 + j];
        if (s >= p) {
          *out = x[2 + k + j];
          return 0;
        }
      }
      *out = x[1 + 2 * k];
      return 0;
    }
    case EP_NORMSINV:
      if (x[0] < 0 || x[0] > 1) return bad(out, 0);
      return mapped(ev_normsinv(1, &x[0], &zero, &one, &one, &zero, &zero, out, nullptr), false);
    case EP_NORMPDF: {
      // A zero deviation leaves 0 / 0 (NaN) as the density, whatever the point.
      if (x[2] <= 0) return bad(out, 2);
      const double z = (x[0] - x[1]) / x[2];
      double d = 0.0;
      ev_std_normal(&z, nullptr, &d, nullptr);
      *out = d / x[2];
      return 0;
    }
    case EP_NORMCDF: {
      // With a zero deviation a point off the mean gives the step 0 or 1; at the mean
      // the standardised point would be 0 / 0 (NaN).
      if (x[2] < 0 || (x[2] == 0 && x[0] == x[1])) return bad(out, 2);
      // A deviation of -0 passes the check as 0 does; as a divisor it would turn the
      // step around (a point below the mean would get 1).
      const double sd = x[2] == 0.0 ? 0.0 : x[2];
      const double z = (x[0] - x[1]) / sd;
      return ev_std_normal(&z, out, nullptr, nullptr);
    }
    case EP_LNPSNX:
    case EP_LNCPSN: {
      double ratio = 0.0;
      ev_log_std_normal(code == EP_LNPSNX ? x[0] : -x[0], out, &ratio);
      return 0;
    }
    case EP_XEXPNAX:
      // As the evaluator's operator: 0 when x1 = 0, where the formula has 0 * inf.
      *out = x[1] == 0.0 ? 0.0 : x[1] * std::exp(-x[0] / x[1]);
      return 0;
    case EP_ERF: *out = ev_erf(x[0]); return 0;
    default: *handled = false; return 0;
  }
}

// The distribution functions of a point (the last operand) and parameters.
int distribution(int code, const double *x, double *out, bool *handled) {
  *handled = true;
  auto pass = [](int rc) { return mapped(rc, true); };
  auto keep = [](int rc) { return mapped(rc, false); };
  switch (code) {
    case EP_PPS: return pass(KXcalcCdfPoisson(to_int(x[1]), x[0], out));
    case EP_PTD:
      if (x[0] < 0) return bad(out, 0);
      return pass(KXcalcCdfStudentsT(x[1], x[0], out));
    case EP_PCX:
      if (x[0] < 0) return bad(out, 0);
      if (x[1] < 0) return bad(out, 1);
      return pass(KXcalcCdfChiSquare(x[1], x[0], out));
    case EP_PBN:
      if (x[0] < 0) return bad(out, 0);
      if (x[1] < 0) return bad(out, 1);
      return pass(KXcalcCdfBinomial(to_int(x[2]), to_int(x[1]), x[0], out));
    case EP_PFD:
      if (x[0] < 1) return bad(out, 0);
      if (x[1] < 1) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return pass(KXcalcCdfFDist(x[2], x[0], x[1], out));
    case EP_PHG:
      if (x[0] < 0) return bad(out, 0);
      if (x[1] < 1) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return pass(KXcalcCdfHyperGeometric(to_int(x[3]), to_int(x[0]), to_int(x[1]), to_int(x[2]),
                                          out));
    case EP_PBT:
      if (x[0] <= 0) return bad(out, 0);
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0 || x[2] >= 1) return bad(out, 2);
      return keep(KXcalcCdfBeta(x[2], x[0], x[1], out));
    case EP_PCC:
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfCauchy(x[2], x[0], x[1], out));
    case EP_EXPN:
      if (x[0] <= 0) return bad(out, 0);
      return pass(KXcalcCdfExponential(x[1], 1.0 / x[0], out));
    case EP_PGA:
      if (x[0] <= 0) return bad(out, 0);
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return pass(KXcalcCdfGamma(x[2], x[0], x[1], out));
    case EP_PGE:
      if (x[0] <= 0 || x[0] > 1) return bad(out, 0);
      if (x[1] < 0) return bad(out, 1);
      return keep(KXcalcCdfGeometric(to_int(x[1]), x[0], out));
    case EP_PGU:
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfGumbel(x[2], x[0], x[1], out));
    case EP_PLA:
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfLaplace(x[2], x[0], x[1], out));
    case EP_PLG:
      if (x[0] <= 0 || x[0] >= 1) return bad(out, 0);
      if (x[1] < 1) return bad(out, 1);
      return pass(KXcalcCdfLogarithmic(to_int(x[1]), x[0], out));
    case EP_LGT:
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfLogistic(x[2], x[0], x[1], out));
    case EP_LGNM:
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfLogNormal(x[2], x[0], x[1], out));
    case EP_NGBN:
      if (x[0] <= 0) return bad(out, 0);
      if (x[1] <= 0 || x[1] >= 1) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return pass(KXcalcCdfNegativeBinomial(to_int(x[2]), x[0], x[1], out));
    case EP_NRM:
      if (x[1] < 0) return bad(out, 1);
      return pass(KXcalcCdfNormal(x[2], x[0], x[1], out));
    case EP_PPT:
      if (x[0] <= 0) return bad(out, 0);
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfPareto(x[2], x[0], x[1], out));
    case EP_TRIAN:
      if (x[0] > x[2]) return bad(out, 1);
      if (x[1] < x[0] || x[1] > x[2]) return bad(out, 2);
      return keep(KXcalcCdfTriangular(x[3], x[0], x[2], x[1], out));
    case EP_UNIFM: return keep(KXcalcCdfUniform(x[2], x[0], x[1], out));
    case EP_PWB:
      if (x[0] <= 0) return bad(out, 0);
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return pass(KXcalcCdfWeibull(x[2], x[0], x[1], out));
    default: *handled = false; return 0;
  }
}

// The quantiles: the probability first, in [0, 1] (EXPOINV leaves it unchecked).
int quantile(int code, const double *x, double *out, bool *handled) {
  *handled = true;
  switch (code) {
    case EP_NORMINV: case EP_TRIAINV: case EP_UNIFINV: case EP_PBTINV: case EP_PBNINV:
    case EP_PCCINV: case EP_PCXINV: case EP_PFDINV: case EP_PGAINV: case EP_PGEINV:
    case EP_PGUINV: case EP_PHGINV: case EP_PLAINV: case EP_PLGINV: case EP_LGTINV:
    case EP_LGNMINV: case EP_NGBNINV: case EP_PPTINV: case EP_PPSINV: case EP_PTDINV:
    case EP_PWBINV:
      if (x[0] < 0 || x[0] > 1) return bad(out, 0);
      break;
    case EP_EXPOINV: break;
    default: *handled = false; return 0;
  }
  auto pass = [](int rc) { return mapped(rc, true); };
  auto keep = [](int rc) { return mapped(rc, false); };
  const double p = x[0];
  switch (code) {
    case EP_NORMINV:
      if (x[2] < 0) return bad(out, 2);
      return pass(KXcalcCdfInverseNormal(p, x[1], x[2], out));
    case EP_TRIAINV:
      if (x[1] > x[3]) return bad(out, 1);
      if (x[2] < x[1] || x[2] > x[3]) return bad(out, 2);
      return keep(KXcalcCdfInverseTriangular(p, x[1], x[3], x[2], out));
    case EP_EXPOINV:
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfInverseExponential(p, 1.0 / x[1], out));
    case EP_UNIFINV: return keep(KXcalcCdfInverseUniform(p, x[1], x[2], out));
    case EP_PBTINV:
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0) return bad(out, 2);
      return keep(KXcalcCdfInverseBeta(p, x[1], x[2], out));
    case EP_PBNINV:
      if (x[1] < 0) return bad(out, 1);
      if (x[2] < 0) return bad(out, 2);
      return integer_result([&](int *k) { return KXcalcCdfInverseBinomial(p, to_int(x[2]), x[1], k); },
                            out, true);
    case EP_PCCINV:
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseCauchy(p, x[1], x[2], out));
    case EP_PCXINV:
      if (x[1] <= 0) return bad(out, 1);
      return pass(KXcalcCdfInverseChiSquare(p, x[1], out));
    case EP_PFDINV:
      if (x[1] <= 1) return bad(out, 1);
      if (x[2] <= 1) return bad(out, 2);
      return pass(KXcalcCdfInverseFDist(p, x[1], x[2], out));
    case EP_PGAINV:
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseGamma(p, x[1], x[2], out));
    case EP_PGEINV:
      if (x[1] <= 0 || x[1] > 1) return bad(out, 1);
      return integer_result([&](int *k) { return KXcalcCdfInverseGeometric(p, x[1], k); }, out,
                            false);
    case EP_PGUINV:
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseGumbel(p, x[1], x[2], out));
    case EP_PHGINV:
      if (x[1] < 0) return bad(out, 1);
      if (x[2] < 1) return bad(out, 2);
      if (x[3] < 0) return bad(out, 3);
      return integer_result(
          [&](int *k) {
            return KXcalcCdfInverseHyperGeometric(p, to_int(x[1]), to_int(x[2]), to_int(x[3]), k);
          },
          out, true);
    case EP_PLAINV:
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseLaplace(p, x[1], x[2], out));
    case EP_PLGINV:
      if (x[1] <= 0 || x[1] >= 1) return bad(out, 1);
      return integer_result([&](int *k) { return KXcalcCdfInverseLogarithmic(p, x[1], k); }, out,
                            true);
    case EP_LGTINV:
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseLogistic(p, x[1], x[2], out));
    case EP_LGNMINV:
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseLogNormal(p, x[1], x[2], out));
    case EP_NGBNINV:
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0 || x[2] >= 1) return bad(out, 2);
      return integer_result(
          [&](int *k) { return KXcalcCdfInverseNegativeBinomial(p, x[1], x[2], k); }, out, true);
    case EP_PPTINV:
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInversePareto(p, x[1], x[2], out));
    case EP_PPSINV:
      return integer_result([&](int *k) { return KXcalcCdfInversePoisson(p, x[1], k); }, out, true);
    case EP_PTDINV:
      if (x[1] < 0) return bad(out, 1);
      return pass(KXcalcCdfInverseStudentsT(p, x[1], out));
    default:  // EP_PWBINV
      if (x[1] <= 0) return bad(out, 1);
      if (x[2] <= 0) return bad(out, 2);
      return pass(KXcalcCdfInverseWeibull(p, x[1], x[2], out));
  }
}

// The codes with a row.
bool supported(int code) {
  switch (code) {
    case EP_PSN: case EP_PSL: case EP_LGM: case EP_FPA: case EP_FPL: case EP_PEL: case EP_PEB:
    case EP_PPL: case EP_PFS: case EP_RAND: case EP_NPV: case EP_NORMDENS: case EP_MULTINV:
    case EP_NORMSINV: case EP_NORMPDF: case EP_NORMCDF: case EP_LNPSNX: case EP_LNCPSN:
    case EP_XEXPNAX: case EP_ERF:
    case EP_PPS: case EP_PTD: case EP_PCX: case EP_PBN: case EP_PFD: case EP_PHG: case EP_PBT:
    case EP_PCC: case EP_EXPN: case EP_PGA: case EP_PGE: case EP_PGU: case EP_PLA: case EP_PLG:
    case EP_LGT: case EP_LGNM: case EP_NGBN: case EP_NRM: case EP_PPT: case EP_TRIAN:
    case EP_UNIFM: case EP_PWB:
    case EP_NORMINV: case EP_TRIAINV: case EP_EXPOINV: case EP_UNIFINV: case EP_PBTINV:
    case EP_PBNINV: case EP_PCCINV: case EP_PCXINV: case EP_PFDINV: case EP_PGAINV:
    case EP_PGEINV: case EP_PGUINV: case EP_PHGINV: case EP_PLAINV: case EP_PLGINV:
    case EP_LGTINV: case EP_LGNMINV: case EP_NGBNINV: case EP_PPTINV: case EP_PPSINV:
    case EP_PTDINV: case EP_PWBINV:
      return true;
    default:
      return false;
  }
}

int compute(int code, double *x, double *out) {
  if (!out) return KXERR_ILLEGAL_NULL_POINTER;
  if (!supported(code)) return kUnsupported;
  if (!x) return bad(out, 0);
  bool handled = false;
  int rc = special(code, x, out, &handled);
  if (handled) return rc;
  rc = distribution(code, x, out, &handled);
  if (handled) return rc;
  rc = quantile(code, x, out, &handled);
  return handled ? rc : kUnsupported;
}

}  // namespace

KXAPI int KXcomputeFunction(int nOperator, double *padInput, double *pdOutput) {
  try {
    return compute(nOperator, padInput, pdOutput);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
