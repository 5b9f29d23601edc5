// Evaluation of a sample's distribution: the density (a probability for a discrete
// family), the CDF, the quantile or the density's derivative, dispatched by the
// distribution code to the family functions, the sample's discrete CDF table or the
// host's function.
#include <climits>
#include <cmath>

#include "random/dist_common.h"
#include "random/samp.h"

namespace {

// A parameter or point that the family takes as an int, truncated toward zero; a value
// that is not a number or lies outside the int range becomes `bad` (a parameter is
// never set while it holds 1e30).
int to_int(double v, int bad) {
  int out = 0;
  return dist_slot_int(v, &out) ? out : bad;
}

// A discrete point: truncated toward zero and clamped to the int range, below every
// support when it is not a number.
int point_int(double x) {
  if (std::isnan(x)) return INT_MIN;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(std::trunc(x));
}

// The geometric quantile for sampling: the smallest x with F(x) >= u, F the family's
// CDF.  (KXcalcCdfInverseGeometric answers another question, the largest x with
// F(x) <= u, and refuses levels below p.)
int geometric_quantile(double u, double p, int *result) {
  if (!(p > 0 && p <= 1)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(u >= 0 && u <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  // The family's CDF itself, so that the points agree with the sample's CDF.
  auto cdf = [p](long long x) {
    double v = 0;
    KXcalcCdfGeometric(static_cast<int>(x), p, &v);
    return v;
  };
  if (u <= p) {  // F(0) = p
    *result = 0;
    return 0;
  }
  const double q = std::log1p(-u) / std::log1p(-p);  // F(x) >= u when x + 1 >= q
  // Level 1 has no finite quantile: the largest int, as the family's own quantile
  // gives it.  A finite quantile beyond the int range (p 1e-10 at the median, some
  // 6.9e9) is cut to the largest int with 2353: it came back as that int with status
  // 0, and a sample of such a p became a point mass at 2147483647.
  if (u == 1.0) {
    *result = INT_MAX;
    return 0;
  }
  if (!(q < static_cast<double>(INT_MAX))) {
    *result = INT_MAX;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  long long x = static_cast<long long>(std::ceil(q)) - 1;
  if (x < 0) x = 0;
  while (x < INT_MAX && cdf(x) < u) ++x;
  while (x > 0 && cdf(x - 1) >= u) --x;
  *result = static_cast<int>(x);
  return x == INT_MAX && cdf(x) < u ? KXERR_DISTRIBUTION_VALUE_TRUNCATED : 0;
}

int discrete(const KXsampRec *s, int kind, double x, double *result) {
  const double *p = s->params;
  const int k = point_int(x);
  double v = 0;
  int q = 0, rc = KXERR_FEATURE_NOT_YET_SUPPORTED;
  const bool tabled = s->dist_code == KX_DIST_DISCRETE || s->dist_code == KX_DIST_DISCRETE_BLOCK;
  if (kind == KX_FUNC_PDFDIFF) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  if (tabled && !s->cdf_table) return KXERR_INFORMATION_NOT_AVAILABLE;  // no table loaded
  switch (kind) {
    case KX_FUNC_PDF:
    case KX_FUNC_CDF: {
      const bool pdf = kind == KX_FUNC_PDF;
      switch (s->dist_code) {
        case KX_DIST_BINOMIAL:
          rc = (pdf ? KXcalcPdfBinomial : KXcalcCdfBinomial)(k, to_int(p[0], -1), p[1], &v);
          break;
        case KX_DIST_DISCRETE:
        case KX_DIST_DISCRETE_BLOCK:
          rc = (pdf ? dist_table_pdf : dist_table_cdf)(k, s->cdf_table, &v);
          break;
        case KX_DIST_NEGATIVE_BINOMIAL:
          rc = (pdf ? KXcalcPdfNegativeBinomial : KXcalcCdfNegativeBinomial)(k, p[0], p[1], &v);
          break;
        case KX_DIST_GEOMETRIC:
          rc = (pdf ? KXcalcPdfGeometric : KXcalcCdfGeometric)(k, p[0], &v);
          break;
        case KX_DIST_POISSON:
          rc = (pdf ? KXcalcPdfPoisson : KXcalcCdfPoisson)(k, p[0], &v);
          break;
        case KX_DIST_LOGARITHMIC:
          rc = (pdf ? KXcalcPdfLogarithmic : KXcalcCdfLogarithmic)(k, p[0], &v);
          break;
        case KX_DIST_HYPER_GEOMETRIC:
          rc = (pdf ? KXcalcPdfHyperGeometric : KXcalcCdfHyperGeometric)(
              k, to_int(p[0], -1), to_int(p[1], -1), to_int(p[2], -1), &v);
          break;
      }
      *result = v;
      return rc;
    }
    case KX_FUNC_CDFINV:
      switch (s->dist_code) {
        case KX_DIST_BINOMIAL:
          rc = KXcalcCdfInverseBinomial(x, to_int(p[0], -1), p[1], &q);
          break;
        case KX_DIST_DISCRETE:
        case KX_DIST_DISCRETE_BLOCK:
          rc = dist_table_quantile(x, s->cdf_table, &q);
          break;
        case KX_DIST_NEGATIVE_BINOMIAL:
          rc = KXcalcCdfInverseNegativeBinomial(x, p[0], p[1], &q);
          break;
        case KX_DIST_GEOMETRIC:
          rc = geometric_quantile(x, p[0], &q);
          break;
        case KX_DIST_POISSON:
          rc = KXcalcCdfInversePoisson(x, p[0], &q);
          break;
        case KX_DIST_LOGARITHMIC:
          rc = KXcalcCdfInverseLogarithmic(x, p[0], &q);
          break;
        case KX_DIST_HYPER_GEOMETRIC:
          rc = KXcalcCdfInverseHyperGeometric(x, to_int(p[0], -1), to_int(p[1], -1),
                                              to_int(p[2], -1), &q);
          break;
      }
      if (rc == 0) *result = q;
      return rc;
    default:
      return KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
}

// The family functions of the continuous codes by kind (pdf, cdf, quantile,
// derivative; null where there is none), grouped by their number of parameters.
using Fn1 = int (*)(double, double, double *);
using Fn2 = int (*)(double, double, double, double *);
using Fn3 = int (*)(double, double, double, double, double *);

struct Family1 {
  int code;
  Fn1 fn[4];
};
struct Family2 {
  int code;
  Fn2 fn[4];
};
struct Family3 {
  int code;
  Fn3 fn[4];
};

const Family1 kOneParam[] = {
    {KX_DIST_CHI_SQUARE, {KXcalcPdfChiSquare, KXcalcCdfChiSquare, KXcalcCdfInverseChiSquare, nullptr}},
    {KX_DIST_EXPONENTIAL,
     {KXcalcPdfExponential, KXcalcCdfExponential, KXcalcCdfInverseExponential, nullptr}},
    {KX_DIST_STUDENTS_T, {KXcalcPdfStudentsT, KXcalcCdfStudentsT, KXcalcCdfInverseStudentsT, nullptr}},
};

const Family2 kTwoParams[] = {
    {KX_DIST_BETA, {KXcalcPdfBeta, KXcalcCdfBeta, KXcalcCdfInverseBeta, nullptr}},
    {KX_DIST_CAUCHY,
     {KXcalcPdfCauchy, KXcalcCdfCauchy, KXcalcCdfInverseCauchy, KXcalcFirstPdfDerivativeCauchy}},
    {KX_DIST_F_DISTRIBUTION, {KXcalcPdfFDist, KXcalcCdfFDist, KXcalcCdfInverseFDist, nullptr}},
    {KX_DIST_GAMMA, {KXcalcPdfGamma, KXcalcCdfGamma, KXcalcCdfInverseGamma, nullptr}},
    {KX_DIST_GUMBEL,
     {KXcalcPdfGumbel, KXcalcCdfGumbel, KXcalcCdfInverseGumbel, KXcalcFirstPdfDerivativeGumbel}},
    {KX_DIST_LAPLACE,
     {KXcalcPdfLaplace, KXcalcCdfLaplace, KXcalcCdfInverseLaplace, KXcalcFirstPdfDerivativeLaplace}},
    {KX_DIST_LOGNORMAL,
     {KXcalcPdfLogNormal, KXcalcCdfLogNormal, KXcalcCdfInverseLogNormal,
      KXcalcFirstPdfDerivativeLogNormal}},
    {KX_DIST_LOGISTIC,
     {KXcalcPdfLogistic, KXcalcCdfLogistic, KXcalcCdfInverseLogistic,
      KXcalcFirstPdfDerivativeLogistic}},
    {KX_DIST_NORMAL, {KXcalcPdfNormal, KXcalcCdfNormal, KXcalcCdfInverseNormal, nullptr}},
    {KX_DIST_PARETO, {KXcalcPdfPareto, KXcalcCdfPareto, KXcalcCdfInversePareto, nullptr}},
    {KX_DIST_UNIFORM, {KXcalcPdfUniform, KXcalcCdfUniform, KXcalcCdfInverseUniform, nullptr}},
    {KX_DIST_WEIBULL,
     {KXcalcPdfWeibull, KXcalcCdfWeibull, KXcalcCdfInverseWeibull, KXcalcFirstPdfDerivativeWeibull}},
};

const Family3 kThreeParams[] = {
    {KX_DIST_TRIANGULAR,
     {KXcalcPdfTriangular, KXcalcCdfTriangular, KXcalcCdfInverseTriangular,
      KXcalcFirstPdfDerivativeTriangular}},
};

// A continuous family's function of the kind, which writes the result itself; false
// when the code is not a continuous family's.
bool continuous(const KXsampRec *s, int kind, double x, double *result, int *rc) {
  const double *p = s->params;
  const int k = kind - 1;
  for (const auto &f : kOneParam)
    if (f.code == s->dist_code) {
      *rc = f.fn[k] ? f.fn[k](x, p[0], result) : KXERR_FEATURE_NOT_YET_SUPPORTED;
      return true;
    }
  for (const auto &f : kTwoParams)
    if (f.code == s->dist_code) {
      *rc = f.fn[k] ? f.fn[k](x, p[0], p[1], result) : KXERR_FEATURE_NOT_YET_SUPPORTED;
      return true;
    }
  for (const auto &f : kThreeParams)
    if (f.code == s->dist_code) {
      *rc = f.fn[k] ? f.fn[k](x, p[0], p[1], p[2], result) : KXERR_FEATURE_NOT_YET_SUPPORTED;
      return true;
    }
  return false;
}

int evaluate(KXsampRec *s, int kind, double x, double *result) {
  const int code = s->dist_code;
  if (code == KX_DIST_USER) {
    if (!s->user_fn) return KXERR_USER_FUNCTION_NOT_SUPPLIED;
    return s->user_fn(s, kind, x, result, s->user_data);
  }
  const bool known_kind = kind >= KX_FUNC_PDF && kind <= KX_FUNC_PDFDIFF;
  if (code >= KX_DIST_BINOMIAL && code <= KX_DIST_HYPER_GEOMETRIC) {
    return known_kind ? discrete(s, kind, x, result) : KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
  int rc = 0;
  if (known_kind && continuous(s, kind, x, result, &rc)) return rc;
  if (code == KX_DIST_STABLE_PARETIAN || code == KX_DIST_WILCOXON) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  // A code without an evaluation gives back its argument.
  if (!known_kind) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  *result = x;
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

}  // namespace

int samp_quantile(KXsampRec *s, double u, double *result) {
  *result = 0.0;
  return evaluate(s, KX_FUNC_CDFINV, u, result);
}

KXAPI int KXsampEvalDistr(KXsamp pSample, int nFuncType, double dX, double *pdResult) {
  if (!pSample || !pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  *pdResult = 0.0;
  return evaluate(pSample, nFuncType, dX, pdResult);
}
