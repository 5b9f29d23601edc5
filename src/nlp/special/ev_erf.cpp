// The error function by Cody's rational Chebyshev approximations: erf itself near 0,
// and 1 - erfc(|x|) beyond 0.46875, with erfc from one approximation up to 4 and an
// asymptotic one above.
#include "nlp/special/special.h"

#include <cmath>

namespace {

constexpr double kThresh = 0.46875;
constexpr double kSqrtPiInv = 0.56418958354775628695;  // 1/sqrt(pi)

// |x| <= 0.46875: erf(x) = x A(x^2) / B(x^2).
constexpr double kA[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                          3.20937758913846947e03, 1.85777706184603153e-1};
constexpr double kB[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                          2.84423683343917062e03};
// 0.46875 < |x| <= 4: erfc(y) = exp(-y^2) R(y) / S(y).
constexpr double kC[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                          2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                          2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
constexpr double kD[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                          1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                          3.43936767414372164e03, 1.23033935480374942e03};
// |x| > 4: erfc(y) = exp(-y^2) (1/sqrt(pi) - z P(z) / Q(z)) / y with z = 1/y^2.
constexpr double kP[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                          1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
constexpr double kQ[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                          6.05183413124413191e-2, 2.33520497626869185e-3};

// exp(-y^2) as exp(-s^2) exp(-(y - s)(y + s)) with s = y cut to a multiple of 1/16, which
// keeps the rounding of y^2 out of the exponent.
double exp_minus_square(double y) {
  const double s = std::trunc(y * 16.0) / 16.0;
  const double del = (y - s) * (y + s);
  return std::exp(-s * s) * std::exp(-del);
}

// erfc(y) for y > 0.46875 (infinity gives 0).
double erfc_tail(double y) {
  if (std::isinf(y)) return 0.0;  // exp(-y^2) would be inf - inf
  double erfc;
  if (y <= 4.0) {
    double num = kC[8] * y;
    double den = y;
    for (int i = 0; i < 7; ++i) {
      num = (num + kC[i]) * y;
      den = (den + kD[i]) * y;
    }
    erfc = (num + kC[7]) / (den + kD[7]);
  } else {
    const double z = 1.0 / (y * y);
    double num = kP[5] * z;
    double den = z;
    for (int i = 0; i < 4; ++i) {
      num = (num + kP[i]) * z;
      den = (den + kQ[i]) * z;
    }
    erfc = z * (num + kP[4]) / (den + kQ[4]);
    erfc = (kSqrtPiInv - erfc) / y;
  }
  return erfc * exp_minus_square(y);
}

}  // namespace

double ev_erf(double x) {
  const double y = std::fabs(x);
  if (!(y > kThresh)) {  // NaN comes through here and stays NaN
    const double ysq = y * y;
    double num = kA[4] * ysq;
    double den = ysq;
    for (int i = 0; i < 3; ++i) {
      num = (num + kA[i]) * ysq;
      den = (den + kB[i]) * ysq;
    }
    return x * (num + kA[3]) / (den + kB[3]);
  }
  if (std::isinf(y)) return x < 0 ? -1.0 : 1.0;
  const double e = (0.5 - erfc_tail(y)) + 0.5;
  return x < 0 ? -e : e;
}

double ev_erfc_upper(double y) {
  if (!(y > kThresh)) return 1.0 - ev_erf(y);
  return erfc_tail(y);
}
