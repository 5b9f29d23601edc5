// Parameter rules of every distribution code, as applied when a parametric distribution
// is stored.  Each rule is written as the condition a valid value meets, so that a NaN
// parameter fails it.
#include "random/dist_common.h"

namespace {

// Expected parameter count, -1 for a code whose parameters are not tested, or -2 for a
// code that has no rule at all.
int expected_count(int code) {
  switch (code) {
    case KX_DIST_BINOMIAL:
    case KX_DIST_NEGATIVE_BINOMIAL:
    case KX_DIST_BETA:
    case KX_DIST_CAUCHY:
    case KX_DIST_F_DISTRIBUTION:
    case KX_DIST_GAMMA:
    case KX_DIST_GUMBEL:
    case KX_DIST_LAPLACE:
    case KX_DIST_LOGNORMAL:
    case KX_DIST_LOGISTIC:
    case KX_DIST_NORMAL:
    case KX_DIST_PARETO:
    case KX_DIST_UNIFORM:
    case KX_DIST_WEIBULL:
      return 2;
    case KX_DIST_GEOMETRIC:
    case KX_DIST_POISSON:
    case KX_DIST_LOGARITHMIC:
    case KX_DIST_CHI_SQUARE:
    case KX_DIST_EXPONENTIAL:
    case KX_DIST_STUDENTS_T:
      return 1;
    case KX_DIST_HYPER_GEOMETRIC:
    case KX_DIST_TRIANGULAR:
      return 3;
    case KX_DIST_DISCRETE:
    case KX_DIST_UNKNOWN:
    case KX_DIST_STABLE_PARETIAN:
    case KX_DIST_WILCOXON:
      return -1;
    default:
      return -2;
  }
}

bool values_ok(int code, const double *p) {
  switch (code) {
    case KX_DIST_BINOMIAL:
      return p[0] >= 0 && p[1] >= 0 && p[1] <= 1;
    case KX_DIST_NEGATIVE_BINOMIAL:
      return p[0] > 0 && p[1] > 0 && p[1] < 1;
    case KX_DIST_GEOMETRIC:
      return p[0] > 0 && p[0] <= 1;
    case KX_DIST_POISSON:
      return p[0] >= 0;
    case KX_DIST_LOGARITHMIC:
      return p[0] > 0 && p[0] < 1;
    case KX_DIST_HYPER_GEOMETRIC:
      return p[0] >= 0 && p[1] >= 0 && p[2] >= 0;
    case KX_DIST_BETA:
    case KX_DIST_F_DISTRIBUTION:
    case KX_DIST_GAMMA:
    case KX_DIST_PARETO:
      return p[0] > 0 && p[1] > 0;
    case KX_DIST_CAUCHY:
    case KX_DIST_GUMBEL:
    case KX_DIST_LAPLACE:
    case KX_DIST_LOGISTIC:
    case KX_DIST_NORMAL:
      return p[1] >= 0;
    case KX_DIST_LOGNORMAL:
      return p[1] > 0;
    case KX_DIST_CHI_SQUARE:
    case KX_DIST_EXPONENTIAL:
    case KX_DIST_STUDENTS_T:
      return p[0] > 0;
    case KX_DIST_TRIANGULAR:  // lower end, upper end, mode
      return p[0] <= p[1] && p[0] <= p[2] && p[2] <= p[1];
    case KX_DIST_UNIFORM:
      return p[0] <= p[1];
    case KX_DIST_WEIBULL:  // scale, shape
      return p[0] > 0 && p[1] >= 0;
    default:
      return true;
  }
}

}  // namespace

int dist_check_params(int code, const double *params, int count) {
  const int want = expected_count(code);
  if (want == -2) return KXERR_INVALID_DISTRIBUTION_TYPE;
  if (want == -1) return 0;
  if (count != want) return KXERR_INVALID_DISTRIBUTION_PARAMETER_NUMBER;
  if (!params) return KXERR_ILLEGAL_NULL_POINTER;
  return values_ok(code, params) ? 0 : KXERR_INVALID_DISTRIBUTION_PARAMETERS;
}
