// The special-function library against reference values and its own derivatives: the
// normal functions and quantile, log-gamma, the guarded power, the random step, the
// integer snap and decimal rounding, the queueing and Poisson-loss functions, and the
// small services beside them (the count truncation, the relative difference and the
// interval routines of the logical operators).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "global/interval/interval.h"
#include "global/reldiff.h"
#include "nlp/reform/lin_services.h"
#include "nlp/special/special.h"

namespace {

// Compares the evaluators with closed forms, tabulated values or central differences of their own
// values. Mode 2, named kDeriv, asks for the value and the derivative along a direction that the
// caller passes in, while mode 1 is used where the value alone matters and the derivative pointer
// may be null. Status 0 means success, and 11 is what these tests expect for arguments outside a
// function's domain or range. EXPECT_EQ on doubles marks results that must match to the last bit,
// such as limits and clamps; EXPECT_NEAR allows for rounding.
constexpr int kDeriv = 2;

TEST(SpecialFunctions, NormalFunctions) {
  for (double x : {0.1, 0.7, 2.5, 6.0}) EXPECT_EQ(ev_erf(-x), -ev_erf(x));
  // 1 - erf(6) is about 2e-17, under half the spacing of doubles near 1, so the result must be
  // exactly 1.
  EXPECT_EQ(ev_erf(6.0), 1.0);
  double cdf = 0, pdf = 0, loss = 0;
  double x = 0.0;
  ev_std_normal(&x, &cdf, &pdf, &loss);
  EXPECT_EQ(cdf, 0.5);
  EXPECT_NEAR(pdf, 0.3989422804014327, 1e-16);
  EXPECT_NEAR(loss, 0.3989422804014327, 1e-16);
  // The density at 40 is about exp(-800), which underflows to zero. The loss must still come back
  // as a tiny positive number, twice the smallest normal double. The null pointers show that
  // unwanted outputs can be skipped.
  x = 40.0;
  ev_std_normal(&x, nullptr, nullptr, &loss);
  EXPECT_EQ(loss, 4.450147717014403e-308);
  x = 1.3;
  ev_std_normal(&x, &cdf, &pdf, &loss);
  EXPECT_NEAR(cdf, 0.5 * std::erfc(-1.3 / std::sqrt(2.0)), 1e-15);
  EXPECT_NEAR(loss, pdf - 1.3 * (1 - cdf), 1e-15);

  const double a = 0.0, b = 1.0, one = 1.0, zero = 0.0;
  double v = 0.0, d = 0.0;
  double p = 0.975;
  ev_normsinv(kDeriv, &p, &a, &b, &one, &zero, &zero, &v, &d);
  EXPECT_NEAR(v, 1.959964, 1e-6);
  p = 0.5;
  ev_normsinv(1, &p, &a, &b, &one, &zero, &zero, &v, nullptr);
  EXPECT_NEAR(v, 0.0, 1e-7);
  // Probabilities too close to 0, or above 1, give -1e30 or 1e30 instead of a computed quantile;
  // the quantile of 1e-19 itself would be only about -9.
  p = 1e-19;
  ev_normsinv(1, &p, &a, &b, &one, &zero, &zero, &v, nullptr);
  EXPECT_EQ(v, -1e30);
  p = 1.5;
  ev_normsinv(1, &p, &a, &b, &one, &zero, &zero, &v, nullptr);
  EXPECT_EQ(v, 1e30);
  // The derivative is the slope of the quantile on both halves, and a + b z chains.
  for (double q : {0.02, 0.3, 0.7, 0.98}) {
    // The tolerance below scales with d because the slope varies widely: about 2.9 at q = 0.3 but
    // about 21 at q = 0.02.
    double lo = 0, hi = 0, h = 1e-6;
    double pm = q - h, pp = q + h;
    ev_normsinv(1, &pm, &a, &b, &one, &zero, &zero, &lo, nullptr);
    ev_normsinv(1, &pp, &a, &b, &one, &zero, &zero, &hi, nullptr);
    ev_normsinv(kDeriv, &q, &a, &b, &one, &zero, &zero, &v, &d);
    EXPECT_GT(d, 0.0);
    EXPECT_NEAR(d, (hi - lo) / (2 * h), 1e-5 * d);
    // Here the direction moves b alone, and the derivative of a + b z by b is z. So d2 must equal
    // v, which still holds the standard quantile from the call above.
    const double a2 = 3.0, b2 = 2.0, db = 1.0;
    double v2 = 0, d2 = 0;
    ev_normsinv(kDeriv, &q, &a2, &b2, &zero, &zero, &db, &v2, &d2);
    EXPECT_NEAR(v2, 3.0 + 2.0 * v, 1e-14);
    EXPECT_NEAR(d2, v, 1e-14);
  }
}

TEST(SpecialFunctions, LogGammaAndInverseHyperbolics) {
  const double one = 1.0;
  double v = 0, d = 0;
  for (double x : {0.3, 1.0, 2.0, 3.7, 12.0, 150.0}) {
    EXPECT_EQ(ev_log_gamma(kDeriv, &x, &one, &v, &d), 0);
    // Log-gamma is zero at 1 and 2, so the bound adds 1 to stay usable there.
    EXPECT_NEAR(v, std::lgamma(x), 1e-10 * (1 + std::fabs(std::lgamma(x)))) << x;
  }
  double x = 1.0;
  ev_log_gamma(kDeriv, &x, &one, &v, &d);
  EXPECT_NEAR(d, -0.5772157, 1e-7);
  const double three = 3.0;
  x = 2.0;
  ev_log_gamma(kDeriv, &x, &three, &v, &d);
  // The slope of log-gamma at 2 is 1 - 0.5772 = 0.4228, and the direction 3 scales it to about
  // 1.268.
  EXPECT_NEAR(d, 3.0 * (1 - 0.5772156649015329), 1e-9);
  // Close to zero the call reports 11 yet still writes both outputs. The value is a substitute:
  // log-gamma of 1e-9 is really about 20.7.
  x = 1e-9;
  EXPECT_EQ(ev_log_gamma(kDeriv, &x, &one, &v, &d), 11);
  EXPECT_EQ(v, 16.63555);
  EXPECT_EQ(d, -1.25e7);
  for (double y : {-2.0, -0.3, 0.0, 0.4, 3.0}) EXPECT_NEAR(ev_asinh(y), std::asinh(y), 1e-15 * (1 + std::fabs(y)));
  for (double y : {1.0, 1.5, 7.0}) EXPECT_NEAR(ev_acosh(y), std::acosh(y), 1e-15 * y);
  for (double y : {-0.9, 0.0, 0.5}) EXPECT_NEAR(ev_atanh(y), std::atanh(y), 1e-15);
  EXPECT_EQ(ev_powi(2.0, 10), 1024.0);
  EXPECT_EQ(ev_powi(-3.0, 3), -27.0);
  EXPECT_EQ(ev_powi(2.0, -2), 0.25);
  EXPECT_EQ(ev_powi(5.0, 0), 1.0);
}

TEST(SpecialFunctions, GuardedPower) {
  struct Case {
    int mode;
    double x, y;
    int status;
    double value;
  };
  // Zero to a power of zero or below, a negative base with a fractional exponent, and overflow all
  // fail with 11. Underflow depends on the mode: 10^-400 is a plain 0 with status 0 in mode 1, but
  // status 11 with value 0 in mode 0.
  const Case cases[] = {{1, 0, 2, 0, 0.0},     {1, 0, 0, 11, 0},         {1, 0, -1, 11, 0},
                        {1, -8, 1.0 / 3, 11, 0}, {1, -2, 3, 0, -8.0},      {1, 10, 400, 11, 0},
                        {1, 0.5, 2000, 0, 0.0},  {1, 0.5, -2000, 11, 0},   {0, 10, 400, 11, 0.0},
                        {0, 10, -400, 11, 0.0},  {1, 10, -400, 0, 0.0},    {1, 2, 0.5, 0, std::sqrt(2.0)}};
  for (const Case &c : cases) {
    // The start value -7 matches no expected result, so an output left unwritten cannot pass.
    // After a failure the value is checked in mode 0 only, where it must have been set to 0.
    double v = -7.0;
    EXPECT_EQ(ev_pow_deriv(c.mode, c.x, c.y, 1, 0, nullptr, &v, nullptr, nullptr, nullptr), c.status)
        << c.x << "^" << c.y;
    if (c.status == 0 || c.mode == 0) {
      EXPECT_EQ(v, c.value) << c.x << "^" << c.y;
    }
  }
  double v = 0, t = 0, bx = 0, by = 0;
  // The direction is (0.5, 2), so t must combine the two partials bx and by with these weights.
  ASSERT_EQ(ev_pow_deriv(kDeriv, 1.7, 2.3, 0.5, 2.0, nullptr, &v, &t, &bx, &by), 0);
  EXPECT_NEAR(bx, 2.3 * std::pow(1.7, 1.3), 1e-14);
  EXPECT_NEAR(by, std::log(1.7) * v, 1e-14);
  EXPECT_NEAR(t, 0.5 * bx + 2.0 * by, 1e-13);
  // A zero base: slope eps^y / eps up to exponent 1, zero above it.
  ASSERT_EQ(ev_pow_deriv(kDeriv, 0, 0.5, 1, 0, nullptr, &v, &t, &bx, &by), 0);
  // With eps = 5e-15 and exponent 0.5 the slope is about 1.4e7, large but finite, where the true
  // one is infinite.
  EXPECT_DOUBLE_EQ(bx, std::sqrt(5e-15) / 5e-15);
  ASSERT_EQ(ev_pow_deriv(kDeriv, 0, 2, 1, 0, nullptr, &v, &t, &bx, &by), 0);
  EXPECT_EQ(bx, 0.0);
}

TEST(SpecialFunctions, RandomSnapAndRounding) {
  double seed = 0.0, v = 0.0;
  ev_rand(&seed, &v);
  EXPECT_EQ(v, 742938285.0 / 2147483648.0);
  // Only the fractional part of the seed counts: 3.25 and 0.25 draw the same number. The seed is
  // rewritten in place to 0.25, not replaced by the draw.
  double s1 = 3.25, s2 = 0.25, v1 = 0, v2 = 0;
  ev_rand(&s1, &v1);
  ev_rand(&s2, &v2);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(s1, 0.25);
  for (double s : {0.1, 0.5, 0.999, -7.3}) {
    ev_rand(&s, &v);
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
  // The snap cuts toward zero (2.5 to 2, -1.5 to -1) unless the value lies within rounding of the
  // next integer, as 2.9999999999999996 does. 1e20 must pass unchanged although it fits no integer
  // type. The slope is reported as 1, as if the snap were the identity.
  const std::pair<double, double> snaps[] = {
      {2.9999999999999996, 3}, {2.5, 2}, {-2.9999999999999996, -3}, {0, 0}, {-1.5, -1}, {1e20, 1e20}};
  for (const auto &sv : snaps) {
    double x = sv.first, k = -7, slope = 0;
    ev_snap_int(&x, nullptr, &k, &slope);
    EXPECT_EQ(k, sv.second) << sv.first;
    EXPECT_EQ(slope, 1.0);
  }
  struct R {
    std::function<int(double, double, const double *, double *)> f;
    double x, n, want;
  };
  // Halves go away from zero. 1.005 is stored slightly below its decimal value and must still give
  // 1.01. A fractional digit count is cut toward zero, so -0.3 acts as 0 and 7.6 gives 8.
  // ev_roundup moves away from zero and ev_rounddown toward it, for both signs. NaN gives 0 with
  // status 0.
  const R rounds[] = {{ev_round, 2.5, 0, 3},         {ev_round, -2.5, 0, -3},
                      {ev_round, 1.005, 2, 1.01},    {ev_round, 1234, -2, 1200},
                      {ev_round, 1250, -2, 1300},    {ev_round, 7.6, -0.3, 8},
                      {ev_round, 2.4, 0, 2},         {ev_round, 0.123456789, 20, 0.123456789},
                      {ev_roundup, 1.0000000000001, 2, 1.01}, {ev_roundup, 1.2, 0, 2},
                      {ev_roundup, -1.2, 0, -2},     {ev_roundup, 3.0, 0, 3},
                      {ev_rounddown, -1.99, 1, -1.9}, {ev_rounddown, 1.99, 0, 1},
                      {ev_round, 0, 2, 0},           {ev_round, std::nan(""), 2, 0}};
  for (const R &r : rounds) {
    double out = -7;
    EXPECT_EQ(r.f(r.x, r.n, nullptr, &out), 0);
    EXPECT_NEAR(out, r.want, 1e-14 * (1 + std::fabs(r.want))) << r.x << " " << r.n;
  }
}

// Central differences of a queueing function in one argument.
double slope(const std::function<double(double)> &f, double x) {
  // The step grows with x: at a load of 3e9 a fixed 1e-6 would be only about two spacings of
  // doubles, and the difference would be noise.
  const double h = 1e-6 * (1 + std::fabs(x));
  return (f(x + h) - f(x - h)) / (2 * h);
}

// A queueing function of a load a and servers s through its evaluator in mode 2, which
// must succeed: the value, and in *d (when given) the derivative along (da, ds).
struct LoadServers {
  int (*op)(int, const double *, const double *, const double *, const double *, double *,
            double *);
  // With the default direction (0, 0) only the value is of use; pass da = 1 or ds = 1 to get one
  // partial derivative.
  double operator()(double a, double s, double da = 0, double ds = 0, double *d = nullptr) const {
    double v = 0, dv = 0;
    EXPECT_EQ(op(kDeriv, &a, &s, &da, &ds, &v, &dv), 0);
    if (d) *d = dv;
    return v;
  }
};

TEST(SpecialFunctions, ErlangFormulas) {
  const double one = 1.0, zero = 0.0;
  const LoadServers pel{ev_op_pel}, peb{ev_op_peb};
  EXPECT_NEAR(pel(4, 4), 0.310680, 1e-6);
  // Fractional server counts interpolate linearly between the neighbouring integers. One server
  // gives 1.7 / 2.7 = 0.62963 and two give 0.34861, so 1.2 servers give 0.62963 - 0.2 * 0.28102 =
  // 0.57343.
  EXPECT_NEAR(pel(1.7, 1.2), 0.573426, 1e-6);
  EXPECT_GT(pel(1.7, 1.2), pel(1.7, 2));
  EXPECT_LT(pel(1.7, 1.2), pel(1.7, 1));
  EXPECT_EQ(pel(3, 0), 1.0);
  EXPECT_EQ(pel(0, 3), 0.0);
  double a = -1, s = 3, v = 0, d = 0;
  EXPECT_EQ(ev_op_pel(1, &a, &s, &one, &zero, &v, &d), 11);
  EXPECT_EQ(ev_op_peb(1, &a, &s, &one, &zero, &v, &d), 11);
  EXPECT_NEAR(peb(3, 4), 0.509434, 1e-6);
  EXPECT_EQ(peb(4, 4), 1.0);
  // The result is already exactly 1 just below saturation, not only when the load reaches the
  // server count.
  EXPECT_EQ(peb(3.999999, 4), 1.0);
  // Derivatives by the load are exact; in the exact sums, the normal form and across
  // integer server counts.
  for (const auto &as : {std::make_pair(4.0, 4.0), std::make_pair(1.7, 1.2), std::make_pair(12.5, 17.3),
                         std::make_pair(3e9, 3.0001e9)}) {
    double dp = 0, db = 0;
    pel(as.first, as.second, 1, 0, &dp);
    EXPECT_NEAR(dp, slope([&](double x) { return pel(x, as.second); }, as.first), 1e-6 * (1 + std::fabs(dp)));
    // Near or past saturation peb is flat at 1, so its slope is compared only at lower loads; of
    // the four pairs just (12.5, 17.3) qualifies.
    if (as.first < 0.9 * as.second) {
      peb(as.first, as.second, 1, 0, &db);
      EXPECT_NEAR(db, slope([&](double x) { return peb(x, as.second); }, as.first), 1e-6 * (1 + std::fabs(db)));
    }
  }
}

TEST(SpecialFunctions, PoissonLossAndFiniteSource) {
  const LoadServers ppl{ev_op_ppl};
  double da = 0, ds = 0;
  ppl(10.3, 8.6, 1, 0, &da);
  ppl(10.3, 8.6, 0, 1, &ds);
  EXPECT_NEAR(da, 0.742196, 1e-6);
  EXPECT_NEAR(ds, -0.699928, 1e-6);
  EXPECT_NEAR(da, slope([&](double x) { return ppl(x, 8.6); }, 10.3), 1e-6);
  EXPECT_EQ(ppl(0, 3), 0.0);
  // A negative load is not an error here: LoadServers expects status 0, and the value is -1000.5.
  EXPECT_EQ(ppl(-1, 3), -1000.5);
  EXPECT_EQ(ppl(100, 200), 0.0);
  // Where every outcome exceeds s, the loss is a - s with the slopes 1 and -1.
  EXPECT_EQ(ppl(50, 2, 1, 0, &da), 48.0);
  EXPECT_EQ(da, 1.0);
  ppl(50, 2, 0, 1, &ds);
  EXPECT_EQ(ds, -1.0);
  ppl(5, -1, 1, 0, &da);
  EXPECT_EQ(da, 1.0);
  // The exact sums and the normal form meet at a + 6 sqrt(a) = 1048576.
  auto normal_form = [](double a, double s) {
    const double sd = std::sqrt(a), z = (s - a) / sd;
    const double pdf = 0.3989422804014327 * std::exp(-z * z / 2), tail = 0.5 * std::erfc(z / std::sqrt(2.0));
    return sd * (pdf - z * tail);
  };
  // 1.042e6 + 6 sqrt(1.042e6) is about 1048125, just under the switch, so the sums are used. They
  // differ from the normal form by about 0.019, far more than the 1e-3 tolerance, so the two lines
  // tell the branches apart. At 1.05e6 the normal form must be in use.
  EXPECT_NEAR(ppl(1.042e6, 1.042e6 + 300), 274.714, 1e-3);
  EXPECT_NEAR(normal_form(1.042e6, 1.042e6 + 300), 274.695, 1e-3);
  EXPECT_NEAR(ppl(1.05e6, 1.05e6 + 300), normal_form(1.05e6, 1.05e6 + 300), 1e-9);

  auto pfs = [&](double A, double S, double N, double dA = 0, double dS = 0, double dN = 0, double *d = nullptr) {
    double v = 0, dv = 0;
    EXPECT_EQ(ev_op_pfs(kDeriv, &A, &S, &N, &dA, &dS, &dN, &v, &dv), 0);
    if (d) *d = dv;
    return v;
  };
  // The value at (A, S, N) and its slopes along A, S and N.
  auto expect_pfs = [&](double A, double S, double N, double value, double dA, double dS,
                        double dN) {
    // Each call yields one directional derivative, so the three slopes take three calls along unit
    // directions.
    double d1 = 0, d2 = 0, d3 = 0;
    EXPECT_NEAR(pfs(A, S, N, 1, 0, 0, &d1), value, 1e-6);
    pfs(A, S, N, 0, 1, 0, &d2);
    pfs(A, S, N, 0, 0, 1, &d3);
    EXPECT_NEAR(d1, dA, 1e-6);
    EXPECT_NEAR(d2, dS, 1e-6);
    EXPECT_NEAR(d3, dN, 1e-6);
  };
  expect_pfs(3.3, 4.4, 10.6, 2.608830, 0.671217, -0.121906, 0.087676);
  expect_pfs(5.2, 3.7, 8.2, 3.565192, 0.498937, -0.514117, 0.240711);
  // With more servers than sources nobody waits, and the closed form A / (A / N + 1) applies: 2 /
  // 1.4 = 1.428571.
  EXPECT_EQ(pfs(2.0, 6.0, 5.0), 2.0 / (2.0 / 5.0 + 1.0));
  // Integer servers and sources: the state sums themselves.
  double E = 0, dE = 0;
  ev_pfs_sum(kDeriv, 3.0, 2, 6.0, 3, 1.0, &E, &dE);
  double El = 0, Eh = 0;
  // Only the first argument moves, with 6.0 held fixed, so dE is checked as the partial derivative
  // by that argument alone.
  ev_pfs_sum(1, 3.0 - 1e-6, 2, 6.0, 3, 0.0, &El, nullptr);
  ev_pfs_sum(1, 3.0 + 1e-6, 2, 6.0, 3, 0.0, &Eh, nullptr);
  EXPECT_NEAR(dE, (Eh - El) / 2e-6, 1e-6);
}

TEST(SpecialFunctions, ServicesBeside) {
  // Truncation forgives a tiny shortfall: 3.99999999999 counts as 4. Values beyond the int range
  // saturate at 2147483647.
  EXPECT_EQ(lin_trunc_int(3.7), 3);
  EXPECT_EQ(lin_trunc_int(3.99999999999), 4);
  EXPECT_EQ(lin_trunc_int(0.0), 0);
  EXPECT_EQ(lin_trunc_int(3e9), 2147483647);
  EXPECT_EQ(lin_trunc_int(2147483646.99999999), 2147483647);
  // A negative argument keeps its integer part toward zero.
  EXPECT_EQ(lin_trunc_int(-2.0), -2);
  EXPECT_EQ(gop_reldiff(0, 10, 4, 1e-10), 6.0);
  EXPECT_EQ(gop_reldiff(1, 10, 4, 1e-10), 0.6);
  EXPECT_EQ(gop_reldiff(2, 10, 4, 1e-10), 0.6);
  // Mode 2 divides by the magnitude for 10 and 4, but for these small values it returns the plain
  // difference, not 0.2 / 0.3 = 0.67.
  EXPECT_EQ(gop_reldiff(2, 0.3, 0.1, 1e-10), 0.19999999999999998);
  double lo = 0, up = 0;
  const double tol = 1e-7;
  // A condition interval containing both zero and nonzero values leaves the branch open, so the
  // result is the hull of [2, 3] and [5, 6]. [0.5, 1] excludes zero and selects the first branch;
  // [0, 0] selects the second.
  ia_if(&tol, -1, 1, 2, 3, 5, 6, &lo, &up);
  EXPECT_EQ(lo, 2.0);
  EXPECT_EQ(up, 6.0);
  ia_if(&tol, 0.5, 1, 2, 3, 5, 6, &lo, &up);
  EXPECT_EQ(lo, 2.0);
  EXPECT_EQ(up, 3.0);
  ia_if(nullptr, 0, 0, 2, 3, 5, 6, &lo, &up);
  EXPECT_EQ(lo, 5.0);
  // As truth values these are certainly true, undecided and certainly false. The third forces the
  // conjunction to 0, while the first alone forces the disjunction to 1.
  const double l[3] = {0.5, -1, 0}, u[3] = {1, 2, 0};
  ia_and(l, u, 2, &lo, &up);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(up, 1.0);
  ia_and(l, u, 3, &lo, &up);
  EXPECT_EQ(up, 0.0);
  ia_or(l, u, 2, &lo, &up);
  EXPECT_EQ(lo, 1.0);
  ia_not(0, 0, &lo, &up);
  EXPECT_EQ(lo, 1.0);
  ia_gt(2, 3, 0, 1, &lo, &up);
  EXPECT_EQ(lo, 1.0);
  // The comparison is strict: two equal points make "greater" certainly false.
  ia_gt(1, 1, 1, 1, &lo, &up);
  EXPECT_EQ(up, 0.0);
  ia_eq(1, 1, 1, 1, &lo, &up);
  EXPECT_EQ(lo, 1.0);
  ia_sum(l, u, 3, &lo, &up);
  // Inequalities leave room for outward rounding; the plain end sums are 0.5 - 1 + 0 = -0.5 and 1
  // + 2 + 0 = 3.
  EXPECT_LE(lo, -0.5);
  EXPECT_GE(up, 3.0);
  ia_min(l, u, 3, &lo, &up);
  EXPECT_EQ(lo, -1.0);
  // The upper end of a minimum is the smallest upper end, here 0 from the third interval; for the
  // maximum below, the lower end is likewise the largest lower end, 0.5.
  EXPECT_EQ(up, 0.0);
  ia_max(l, u, 3, &lo, &up);
  EXPECT_EQ(lo, 0.5);
  EXPECT_EQ(up, 2.0);
}

}  // namespace
