// Backward interval steps: their exact cases, and over random result ranges and operand
// boxes, every sampled operand point whose image lies in the result range stays in the
// narrowed box, and 3 never comes while such a point exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"
#include "kavor.h"
#include "nlp/special/special.h"

namespace {

// A new lower end that passes the upper end by 1e-10 counts as rounding and gives the point 2; a
// gap of 0.001 is a true conflict and gives 3.
TEST(IntervalBackward, NarrowingStep) {
  double l = 1, h = 2;
  EXPECT_EQ(ia_bwd_narrow(2.0000000001, 3, &l, &h), 0);
  EXPECT_EQ(l, 2.0);
  EXPECT_EQ(h, 2.0);
  l = 1, h = 2;
  EXPECT_EQ(ia_bwd_narrow(2.001, 3, &l, &h), 3);
}

TEST(IntervalBackward, ArithmeticCases) {
  // x * y in [2, 4] with y in [1, 2] gives x in [2 / 2, 4 / 1] = [1, 4]. The one-sided checks
  // after the near ones demand that rounding only ever widens the range, since an end moved inward
  // could cut off a solution.
  double xl = -10, xu = 10, yl = 1, yu = 2;
  EXPECT_EQ(ia_bwd_mul(2, 4, &xl, &xu, &yl, &yu), 0);
  EXPECT_NEAR(xl, 1, 1e-12);
  EXPECT_NEAR(xu, 4, 1e-12);
  EXPECT_LE(xl, 1.0);
  EXPECT_GE(xu, 4.0);
  EXPECT_EQ(yl, 1.0);
  EXPECT_EQ(yu, 2.0);
  // The divisor range has 0 in its interior, and the lower ends of both operands stay where they
  // were.
  xl = -3, xu = 3, yl = -1, yu = 1;
  EXPECT_EQ(ia_bwd_div(1, 2, &xl, &xu, &yl, &yu), 0);
  EXPECT_EQ(xl, -3.0);
  EXPECT_EQ(yl, -1.0);
  // Here 0 is only the lower end of the divisor. Since y = 0 has no quotient, that end may be
  // raised to a tiny positive value.
  xl = -100, xu = 100, yl = 0, yu = 5;
  EXPECT_EQ(ia_bwd_div(1, 2, &xl, &xu, &yl, &yu), 0);
  EXPECT_GE(yl, 1e-29);
  // Start range, expected range and expected status for a square in [4, 9]. lo and up are not
  // looked at when the status is 3.
  struct Sq {
    double xl, xu, lo, up;
    int rc;
  };
  // The roots are [-3, -2] and [2, 3]. A start range over both signs gets their hull [-3, 3], a
  // nonnegative one only [2, 3], and [-1, 1] holds no root. The general power with exponent 2 must
  // agree with the square.
  for (const Sq &s : {Sq{-10, 10, -3, 3, 0}, Sq{0, 10, 2, 3, 0}, Sq{-1, 1, 0, 0, 3}}) {
    for (int power = 0; power < 2; ++power) {
      double l = s.xl, u = s.xu;
      const int rc = power ? ia_bwd_pow_const_exponent(4, 9, &l, &u, 2.0) : ia_bwd_sqr(4, 9, &l, &u);
      EXPECT_EQ(rc, s.rc) << s.xl << " " << power;
      if (rc == 0) {
        EXPECT_NEAR(l, s.lo, 1e-12);
        EXPECT_NEAR(u, s.up, 1e-12);
      }
    }
  }
  // 1e30 stands for infinity, so its root 1e15 must not become a bound on x.
  xl = 1, xu = 1e30;
  EXPECT_EQ(ia_bwd_sqr(0, 1e30, &xl, &xu), 0);
  EXPECT_EQ(xl, 1.0);
  EXPECT_EQ(xu, 1e30);
  // A square root is never negative, so a result range below 0 is infeasible. The range [1, 2]
  // squares to x in [1, 4].
  xl = -5, xu = 10;
  EXPECT_EQ(ia_bwd_sqrt(-1, -0.5, &xl, &xu), 3);
  EXPECT_EQ(ia_bwd_sqrt(1, 2, &xl, &xu), 0);
  EXPECT_NEAR(xl, 1, 1e-12);
  EXPECT_NEAR(xu, 4, 1e-12);
  xl = -1, xu = 1;
  EXPECT_EQ(ia_bwd_abs(2, 3, &xl, &xu), 3);
  // Only x = -2 has an absolute value in [2, 3], so the range shrinks to that one point.
  xl = -2, xu = 1;
  EXPECT_EQ(ia_bwd_abs(2, 3, &xl, &xu), 0);
  EXPECT_EQ(xl, -2.0);
  EXPECT_EQ(xu, -2.0);
  // 2^y in [1, 8] gives y in [0, 3]. For the base -2 the power is not monotone in y, and the range
  // is left alone.
  yl = -10, yu = 10;
  EXPECT_EQ(ia_bwd_pow_const_base(1, 8, 2.0, &yl, &yu), 0);
  EXPECT_NEAR(yl, 0, 1e-12);
  EXPECT_NEAR(yu, 3, 1e-12);
  yl = -10, yu = 10;
  EXPECT_EQ(ia_bwd_pow_const_base(1, 8, -2.0, &yl, &yu), 0);
  EXPECT_EQ(yl, -10.0);
  EXPECT_EQ(yu, 10.0);
}

// A backward routine over one or two operands, with the operator's value.
struct Backward {
  // Names the routine in the trace of a failing sample.
  std::string name;
  // 1 or 2. With 1 the second operand is still drawn, but its value and range are not checked.
  int nOps;
  // Takes the result range, then the ends of x and of y, which it narrows in place. Returns 0, or
  // 3 when no point is left.
  std::function<int(double, double, double *, double *, double *, double *)> step;
  // The forward value at a point. NAN marks a point outside the domain, which check_backward then
  // skips.
  std::function<double(double, double)> value;
  bool logical = false;  // result ranges drawn from [0, 0], [1, 1], [0, 1]
  bool boolean = false;  // operands are truth values 0 or 1 (logical columns)
};

// Pairs each backward step with an independent forward value. Small adapters bring the different
// signatures to the one of Backward::step, so a single loop can test them all.
std::vector<Backward> routines() {
  using std::placeholders::_1;
  std::vector<Backward> t;
  t.push_back({"mul", 2, ia_bwd_mul, [](double x, double y) { return x * y; }});
  t.push_back({"div", 2, ia_bwd_div, [](double x, double y) { return y == 0 ? NAN : x / y; }});
  // Wraps a step of one operand and drops the two pointers for y. The function pointers are
  // captured by value because the lambdas outlive this call.
  auto unary = [&](std::string n, int (*f)(double, double, double *, double *), double (*v)(double)) {
    t.push_back({n, 1, [f](double a, double b, double *l, double *u, double *, double *) { return f(a, b, l, u); },
                 [v](double x, double) { return v(x); }});
  };
  unary("sqr", ia_bwd_sqr, [](double x) { return x * x; });
  unary("sqrt", ia_bwd_sqrt, [](double x) { return x < 0 ? NAN : std::sqrt(x); });
  unary("abs", ia_bwd_abs, [](double x) { return std::fabs(x); });
  // Even, odd, negative and fractional exponents differ in symmetry, monotonicity and domain. A
  // pole such as 0^-1 gives infinity, which the sampling skips.
  for (double c : {2.0, 3.0, -1.0, -2.0, 0.5, 1.5}) {
    t.push_back({"pow x^" + std::to_string(c), 1,
                 [c](double a, double b, double *l, double *u, double *, double *) {
                   // The driver raises x to 0 for a fractional exponent first.
                   if (c != std::floor(c) && *l < 0) *l = 0;
                   // Raising the lower end can empty the range: [-3, -1] becomes [0, -1]. That has
                   // to be reported before the step sees crossed ends.
                   if (*l > *u) return 3;
                   return ia_bwd_pow_const_exponent(a, b, l, u, c);
                 },
                 [c](double x, double) { return std::pow(x, c); }});
  }
  // The power rises with y for a base above 1 and falls for 0.5, where the ends of the range
  // change places.
  for (double c : {2.0, 0.5, 10.0}) {
    t.push_back({"pow " + std::to_string(c) + "^y", 1,
                 [c](double a, double b, double *l, double *u, double *, double *) {
                   return ia_bwd_pow_const_base(a, b, c, l, u);
                 },
                 [c](double y, double) { return std::pow(c, y); }});
  }
  unary("sin", ia_bwd_sin, [](double x) { return std::sin(x); });
  unary("cos", ia_bwd_cos, [](double x) { return std::cos(x); });
  unary("tan", ia_bwd_tan, [](double x) { return std::tan(x); });
  unary("asin", ia_bwd_asin, [](double x) { return std::fabs(x) > 1 ? NAN : std::asin(x); });
  unary("acos", ia_bwd_acos, [](double x) { return std::fabs(x) > 1 ? NAN : std::acos(x); });
  unary("atan", ia_bwd_atan, [](double x) { return std::atan(x); });
  unary("sign", ia_bwd_sign, [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); });
  // The value paired with ia_bwd_floor cuts toward 0, the one paired with ia_bwd_int rounds down.
  // They differ for negative x: -1.5 gives -1 here and -2 in the next line.
  unary("floor", ia_bwd_floor, [](double x) { return std::trunc(x); });
  unary("int", ia_bwd_int, [](double x) { return std::floor(x); });
  unary("sinh", ia_bwd_sinh, [](double x) { return std::sinh(x); });
  unary("cosh", ia_bwd_cosh, [](double x) { return std::cosh(x); });
  unary("tanh", ia_bwd_tanh, [](double x) { return std::tanh(x); });
  unary("asinh", ia_bwd_asinh, [](double x) { return std::asinh(x); });
  unary("acosh", ia_bwd_acosh, [](double x) { return x < 1 ? NAN : std::acosh(x); });
  unary("atanh", ia_bwd_atanh, [](double x) { return std::fabs(x) >= 1 ? NAN : std::atanh(x); });
  unary("exp", ia_bwd_exp, [](double x) { return std::exp(x); });
  unary("ln", ia_bwd_ln, [](double x) { return x <= 0 ? NAN : std::log(x); });
  unary("log10", ia_bwd_log10, [](double x) { return x <= 0 ? NAN : std::log10(x); });
  unary("erf", ia_bwd_erf, [](double x) { return std::erf(x); });
  // One call gives both the distribution function and the density; psn uses the first and normdens
  // the second.
  auto phi = [](double x) {
    double c = 0.0, d = 0.0;
    ev_std_normal(&x, &c, &d, nullptr);
    return std::make_pair(c, d);
  };
  t.push_back({"psn", 1, [](double a, double b, double *l, double *u, double *, double *) { return ia_bwd_psn(a, b, l, u); },
               [phi](double x, double) { return phi(x).first; }});
  t.push_back({"normdens", 1,
               [](double a, double b, double *l, double *u, double *, double *) { return ia_bwd_normdens(a, b, l, u); },
               [phi](double x, double) { return phi(x).second; }});
  t.push_back({"normsinv", 1,
               [](double a, double b, double *l, double *u, double *, double *) { return ia_bwd_normsinv(a, b, l, u); },
               [](double x, double) -> double {
                 const double zero = 0.0, one = 1.0;
                 double z = 0.0;
                 if (x < 0 || x > 1) return NAN;
                 ev_normsinv(1, &x, &zero, &one, nullptr, nullptr, nullptr, &z, nullptr);
                 return z;
               }});
  // The first operand is the abscissa and the second the ordinate, the reverse of the argument
  // order of std::atan2.
  t.push_back({"atan2", 2, ia_bwd_atan2, [](double x, double y) { return std::atan2(y, x); }});
  auto truth = [](bool b) { return b ? 1.0 : 0.0; };
  // The true sets logical, so the result ranges are truth values. boolean stays false, since
  // comparisons take any real operands.
  auto logic = [&](std::string n, int (*f)(double, double, double *, double *, double *, double *),
                   std::function<double(double, double)> v) { t.push_back({n, 2, f, v, true}); };
  logic("eq", ia_bwd_eq, [=](double x, double y) { return truth(x == y); });
  logic("ne", ia_bwd_ne, [=](double x, double y) { return truth(x != y); });
  logic("le", ia_bwd_le, [=](double x, double y) { return truth(x <= y); });
  logic("ge", ia_bwd_ge, [=](double x, double y) { return truth(x >= y); });
  logic("lt", ia_bwd_lt, [=](double x, double y) { return truth(x < y); });
  logic("gt", ia_bwd_gt, [=](double x, double y) { return truth(x > y); });
  logic("and", ia_bwd_and, [=](double x, double y) { return truth(x != 0 && y != 0); });
  logic("or", ia_bwd_or, [=](double x, double y) { return truth(x != 0 || y != 0); });
  // Marks the two entries pushed last, AND and OR. This line must directly follow their pushes, or
  // it would mark other routines.
  t[t.size() - 1].boolean = t[t.size() - 2].boolean = true;
  t.push_back({"not", 1,
               [](double a, double b, double *l, double *u, double *, double *) { return ia_bwd_not(a, b, l, u); },
               [=](double x, double) { return truth(x == 0); }, true, true});
  // Adapts a step over a list of operands: the two ranges are packed into arrays of length 2 and
  // copied back after the call. The one flag sets both logical and boolean.
  auto list = [&](std::string n, int (*f)(double, double, int, double *, double *),
                  std::function<double(double, double)> v, bool logical) {
    t.push_back({n, 2,
                 [f](double a, double b, double *xl, double *xu, double *yl, double *yu) {
                   double lo[2] = {*xl, *yl}, hi[2] = {*xu, *yu};
                   const int rc = f(a, b, 2, lo, hi);
                   *xl = lo[0], *xu = hi[0], *yl = lo[1], *yu = hi[1];
                   return rc;
                 },
                 v, logical, logical});
  };
  // x log x in both bases: the driver's domain step raises x to 0 first.
  auto xlog = [&](std::string n, int (*f)(double, double, double *, double *), bool ten) {
    t.push_back({n, 1,
                 [f](double a, double b, double *l, double *u, double *, double *) {
                   *l = std::max(*l, 0.0);
                   // A range wholly below 0 is empty after the domain step, so 3 comes back
                   // without a call to the routine.
                   if (*l > *u) return 3;
                   return f(a, b, l, u);
                 },
                 [ten](double x, double) -> double {
                   if (x < 0) return NAN;
                   // The limit of x log x at 0 is 0, while the product 0 * log(0) would be NAN and
                   // the point would be lost to the test.
                   return x == 0 ? 0.0 : (ten ? x * std::log10(x) : x * std::log(x));
                 }});
  };
  xlog("xlnx", ia_bwd_xlnx, false);
  xlog("xlog10x", ia_bwd_xlog10x, true);
  // Base 1 is excluded because its logarithm, the divisor, is 0.
  t.push_back({"logb", 2, ia_bwd_logb, [](double x, double y) -> double {
                 return x <= 0 || y <= 0 || y == 1 ? NAN : std::log(x) / std::log(y);
               }});
  // The quotient is cut toward 0, so the remainder has the sign of x: 7 and 3 give 1, -7 and 3
  // give -1. Divisors below 1e-30 in size count as 0.
  t.push_back({"mod", 2, ia_bwd_mod, [](double x, double y) -> double {
                 return std::fabs(y) < 1e-30 ? NAN : x - y * std::trunc(x / y);
               }});
  // The shift by 1 makes whole x from 1 upward run through 1 to y: with y = 3, x = 3 stays 3 and x
  // = 4 gives 1.
  t.push_back({"wrap", 2, ia_bwd_wrap, [](double x, double y) -> double {
                 return std::fabs(y) < 1e-30 ? NAN : x - y * std::trunc((x - 1.0) / y);
               }});
  // Evaluates a vectorised operator at one point. Negative operands are sorted out before the
  // call, and a nonzero return becomes NAN, so v is read only after success.
  auto erlang = [](int (*f)(int, const double *, const double *, const double *, const double *, double *,
                            double *)) {
    return [f](double x, double y) -> double {
      double v = 0.0;
      return x < 0 || y < 0 || f(1, &x, &y, nullptr, nullptr, &v, nullptr) ? NAN : v;
    };
  };
  t.push_back({"peb", 2, ia_bwd_peb, erlang(ev_op_peb)});
  t.push_back({"pel", 2, ia_bwd_pel, erlang(ev_op_pel)});
  // The first operand is the mean and the second the count, which is cut to a whole number: 3.7 is
  // evaluated as 3.
  t.push_back({"pps", 2, ia_bwd_pps, [](double x, double y) -> double {
                 double v = 0.0;
                 return x < 0 || y < 0 || KXcalcCdfPoisson(static_cast<int>(y), x, &v) ? NAN : v;
               }});
  // At x = 0 the formula would be 0 / 0; its limit is y.
  t.push_back({"fpa", 2, ia_bwd_fpa, [](double x, double y) -> double {
                 return x < 0 || y < 0 ? NAN : (x == 0 ? y : (1 - std::pow(1 + x, -y)) / x);
               }});
  t.push_back({"fpl", 2, ia_bwd_fpl, [](double x, double y) -> double {
                 return x < 0 || y < 0 ? NAN : (x == 0 || y == 0 ? 1.0 : std::pow(1 + x, -y));
               }});
  list("max", ia_bwd_max, [](double x, double y) { return std::max(x, y); }, false);
  list("min", ia_bwd_min, [](double x, double y) { return std::min(x, y); }, false);
  list("vand", ia_bwd_vand, [=](double x, double y) { return truth(x != 0 && y != 0); }, true);
  list("vor", ia_bwd_vor, [=](double x, double y) { return truth(x != 0 || y != 0); }, true);
  return t;
}

// Over random boxes and result ranges, a sampled point whose image lies in w must stay
// in the narrowed box; a status 3 with such a point is a fault.
void check_backward(const std::vector<Backward> &table, unsigned seed) {
  // The fixed seed makes each run draw the same boxes, so a failure can be repeated.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // Draws an ordered range. A tenth of the draws become points and a tenth get a whole end. The
  // rounding comes after the point choice and may part the ends again, so they are sorted last.
  auto pick = [&](double scale) {
    double a = u(gen) * scale, b = u(gen) * scale;
    if (u(gen) > 0.8) b = a;          // a point
    if (u(gen) > 0.8) a = std::round(a);  // a whole end
    return std::make_pair(std::min(a, b), std::max(a, b));
  };
  for (const Backward &r : table) {
    SCOPED_TRACE(r.name);
    int compatible = 0;
    for (int trial = 0; trial < 400; ++trial) {
      auto x = pick(u(gen) > 0.5 ? 10.0 : 3.0), y = pick(4.0), w = pick(u(gen) > 0.5 ? 20.0 : 2.0);
      if (r.logical) {
        // Decided and undecided truth values, and operands that are often 0 or 1.
        const double d = u(gen);
        // u runs over [-1, 1), so false and true are each decided in 35 percent of the trials and
        // 30 percent stay open.
        w = d < -0.3 ? std::make_pair(0.0, 0.0) : (d < 0.4 ? std::make_pair(1.0, 1.0) : std::make_pair(0.0, 1.0));
        // The rounded value is 0 or 1, so x becomes [0, 1] or [1, 1]. The next line turns a fifth
        // of the trials into [0, 0]. Where neither applies, the general range stays.
        if (u(gen) > 0.3) x = std::make_pair(std::round(u(gen) * 0.6 + 0.5) - 0.0, 1.0), x.first = std::min(x.first, 1.0);
        if (u(gen) > 0.6) x = std::make_pair(0.0, 0.0);
        if (u(gen) > 0.6) y = std::make_pair(0.0, u(gen) > 0 ? 1.0 : 0.0);
      }
      // The step narrows copies. The original x and y are needed below, because samples must come
      // from the full box to show what was cut off.
      double xl = x.first, xu = x.second, yl = y.first, yu = y.second;
      const int rc = r.step(w.first, w.second, &xl, &xu, &yl, &yu);
      ASSERT_TRUE(rc == 0 || rc == 3);
      for (int s = 0; s < 300; ++s) {
        // u is mapped to [0, 1). Every seventh x and every fifth y sits exactly on the lower end,
        // both together at s = 0, 35, 70 and so on, since faulty bounds show at the ends first.
        double px = x.first + (s % 7 == 0 ? 0.0 : (u(gen) + 1) * 0.5) * (x.second - x.first);
        double py = y.first + (s % 5 == 0 ? 0.0 : (u(gen) + 1) * 0.5) * (y.second - y.first);
        if (r.boolean) {
          // Four steps run through the pairs (1, 1), (0, 1), (1, 0) and (0, 0); pairs outside the
          // drawn box are skipped.
          px = s % 2 ? 0.0 : 1.0;
          py = (s / 2) % 2 ? 0.0 : 1.0;
          if (px < x.first || px > x.second || py < y.first || py > y.second) continue;
        }
        if (r.boolean && ((px != 0 && px != 1) || (r.nOps == 2 && py != 0 && py != 1))) continue;
        const double v = r.value(px, r.nOps == 2 ? py : 0.0);
        // Only a point with a finite value inside the closed range w proves anything. All others
        // may be cut or kept.
        if (!std::isfinite(v) || v < w.first || v > w.second) continue;
        ++compatible;
        // The sample is a solution, so the status 3 would be wrong here.
        ASSERT_EQ(rc, 0) << "x " << px << " y " << py << " w [" << w.first << ", " << w.second << "]";
        ASSERT_LE(xl, px) << "x [" << x.first << ", " << x.second << "] w [" << w.first << ", " << w.second << "]";
        ASSERT_GE(xu, px) << "x [" << x.first << ", " << x.second << "] w [" << w.first << ", " << w.second << "]";
        if (r.nOps == 2) {
          ASSERT_LE(yl, py);
          ASSERT_GE(yu, py);
        }
      }
    }
    // Without one compatible sample the routine would pass untested.
    EXPECT_GT(compatible, 0);
  }
}

TEST(IntervalBackward, EveryRoutineKeepsEveryCompatiblePoint) { check_backward(routines(), 110); }

// IF over a binary or general condition: every sampled (c, t, e) whose value lies in w
// stays in the narrowed ranges.
TEST(IntervalBackward, ConditionalKeepsEveryCompatiblePoint) {
  std::mt19937 gen(115);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double tol = 1e-6;
  int compatible = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const bool binary = trial % 2 == 0;
    auto pick = [&](double scale) {
      // Ends lie on a grid of halves, so the ranges of the branches and of w often touch in
      // exactly one value.
      double a = std::round(u(gen) * scale * 2) / 2, b = u(gen) > 0.7 ? a : std::round(u(gen) * scale * 2) / 2;
      return std::make_pair(std::min(a, b), std::max(a, b));
    };
    // A binary condition is [0, 1] or [1, 1] here, and the next line makes some of them [0, 0].
    auto c = binary ? (u(gen) > 0.3 ? std::make_pair(0.0, 1.0) : std::make_pair(u(gen) > 0 ? 1.0 : 0.0, 1.0))
                    : pick(1.0);
    if (binary && u(gen) > 0.7) c = std::make_pair(0.0, 0.0);
    const auto th = pick(3.0), el = pick(3.0), w = pick(3.0);
    double cl = c.first, ch = c.second, tl = th.first, tu = th.second, ell = el.first, eu = el.second;
    // 'B' tells the routine that the condition is 0 or 1, 'C' that it may be any real number.
    const int rc = ia_bwd_if(&tol, w.first, w.second, binary ? 'B' : 'C', &cl, &ch, &tl, &tu, &ell, &eu);
    ASSERT_TRUE(rc == 0 || rc == 3);
    for (int s = 0; s < 200; ++s) {
      // Cycles through the lower end, the upper end and an inner point.
      auto at = [&](std::pair<double, double> r) {
        return s % 3 == 0 ? r.first : (s % 3 == 1 ? r.second : r.first + (u(gen) + 1) * 0.5 * (r.second - r.first));
      };
      double pc = binary ? (s % 2 ? 0.0 : 1.0) : (s % 5 == 0 ? 0.0 : at(c));
      // 1e-12 is far below the tolerance 1e-6 but still not 0, so it selects the then-branch. A
      // routine that took it for 0 would cut valid points.
      if (s % 7 == 0 && !binary) pc = c.first <= 1e-12 && c.second >= 1e-12 ? 1e-12 : pc;
      // The fixed values 0 and 1 above ignore the drawn range, so they may lie outside it.
      if (pc < c.first || pc > c.second) continue;
      const double pt = at(th), pe = at(el);
      const double v = pc != 0.0 ? pt : pe;
      if (v < w.first || v > w.second) continue;
      ++compatible;
      SCOPED_TRACE(testing::Message() << "c " << pc << " t " << pt << " e " << pe << " w [" << w.first << ", "
                                      << w.second << "] " << (binary ? "B" : "C"));
      ASSERT_EQ(rc, 0);
      ASSERT_TRUE(cl <= pc && pc <= ch);
      ASSERT_TRUE(tl <= pt && pt <= tu);
      ASSERT_TRUE(ell <= pe && pe <= eu);
    }
  }
  // Over 1000 compatible samples are asked for, so that the test cannot pass on a few chance hits.
  EXPECT_GT(compatible, 1000);
}

TEST(IntervalBackward, TrigonometricAndLogicalCases) {
  double xl = 0, xu = 1.5;
  EXPECT_EQ(ia_bwd_sin(0.5, 0.9, &xl, &xu), 0);
  EXPECT_NEAR(xl, 0.5236, 1e-4);
  EXPECT_NEAR(xu, 1.1198, 1e-4);
  // sin(1) = 0.841 and sin(2.2) = 0.808 both lie in [0.5, 0.9], so both ends stay. The
  // incompatible part around pi/2 lies inside, and one interval cannot leave it out.
  xl = 1, xu = 2.2;
  EXPECT_EQ(ia_bwd_sin(0.5, 0.9, &xl, &xu), 0);
  EXPECT_EQ(xl, 1.0);
  EXPECT_EQ(xu, 2.2);
  // sin(3) = 0.141 fits, so the upper end stays although it lies beyond the first arch's rising
  // half.
  xl = -1, xu = 3;
  EXPECT_EQ(ia_bwd_sin(-0.5, 0.5, &xl, &xu), 0);
  EXPECT_EQ(xu, 3.0);
  // The cosine falls on [0, 3], so the ends swap: acos(0.8) = 0.6435 is the lower one and
  // acos(0.5) = 1.0472 the upper one.
  xl = 0, xu = 3;
  EXPECT_EQ(ia_bwd_cos(0.5, 0.8, &xl, &xu), 0);
  EXPECT_NEAR(xl, 0.6435, 1e-4);
  EXPECT_NEAR(xu, 1.0472, 1e-4);
  xl = -1, xu = 1;
  EXPECT_EQ(ia_bwd_tan(0, 0.5, &xl, &xu), 0);
  EXPECT_NEAR(xl, 0, 1e-12);
  EXPECT_NEAR(xu, 0.4636, 1e-4);
  xl = -2, xu = 2;
  EXPECT_EQ(ia_bwd_asin(0, 0.5, &xl, &xu), 0);
  EXPECT_NEAR(xu, 0.4794, 1e-4);
  // An arc cosine is at most pi, so [4, 5] is out of reach for every x.
  EXPECT_EQ(ia_bwd_acos(4, 5, &xl, &xu), 3);
  // Result range, start range, expected range and status of one step; lo and up do not matter when
  // rc is 3.
  struct Hyp {
    const char *name;
    int (*f)(double, double, double *, double *);
    double wl, wu, xl, xu, lo, up;
    int rc;
  };
  // An infinite result of sinh still bounds x by asinh(1e30) = ln(2e30) = 69.77. For exp in [0, 1]
  // the upper end is ln(1) = 0, but 0 has no logarithm, so the lower end stays at -10. cosh is
  // even: [1, 4] gives both signs up to acosh(4) = 2.0634, unless the start range lies on one
  // side. A logarithm at 1e30 bounds nothing.
  const Hyp hyp[] = {
      {"sinh", ia_bwd_sinh, -1e30, 1e30, -1e30, 1e30, -69.77, 69.77, 0},
      {"sinh point", ia_bwd_sinh, 1e30, 1e30, 5, 1e30, 69.77, 69.77, 0},
      {"tanh", ia_bwd_tanh, 0.5, 0.9, -5, 5, 0.5493, 1.4722, 0},
      {"tanh outside", ia_bwd_tanh, 1.5, 2, -5, 5, 0, 0, 3},
      {"atanh", ia_bwd_atanh, -1e30, 1e30, -3, 3, -1, 1, 0},
      {"acosh", ia_bwd_acosh, 0, 1, 0, 10, 1, 1.5431, 0},
      {"cosh", ia_bwd_cosh, 1, 4, -10, 10, -2.0634, 2.0634, 0},
      {"cosh right", ia_bwd_cosh, 1, 4, 0.5, 10, 0.5, 2.0634, 0},
      {"cosh outside", ia_bwd_cosh, 0.5, 0.9, -10, 10, 0, 0, 3},
      {"exp", ia_bwd_exp, 0, 1, -10, 10, -10, 0, 0},
      {"exp outside", ia_bwd_exp, -5, -1, -10, 10, 0, 0, 3},
      {"ln", ia_bwd_ln, 0, 1, -5, 100, 1, 2.71828, 0},
      {"log10", ia_bwd_log10, 1, 2, 0, 1000, 10, 100, 0},
      {"ln at infinity", ia_bwd_ln, 1e30, 1e30, 0, 1e30, 0, 1e30, 0},
  };
  for (const Hyp &h : hyp) {
    double l = h.xl, u = h.xu;
    EXPECT_EQ(h.f(h.wl, h.wu, &l, &u), h.rc) << h.name;
    if (h.rc == 0) {
      // The tolerance is relative for expected values above 1 in size and absolute below, so that
      // rows near 0 can pass.
      EXPECT_NEAR(l, h.lo, 1e-4 * std::max(1.0, std::fabs(h.lo))) << h.name;
      EXPECT_NEAR(u, h.up, 1e-4 * std::max(1.0, std::fabs(h.up))) << h.name;
    }
  }
  xl = -5, xu = 5;
  EXPECT_EQ(ia_bwd_erf(2, 3, &xl, &xu), 3);
  // [-1, 1] is the whole range of erf, so it says nothing about x and both ends must stay exactly.
  EXPECT_EQ(ia_bwd_erf(-1, 1, &xl, &xu), 0);
  EXPECT_TRUE(xl == -5 && xu == 5);
  EXPECT_EQ(ia_bwd_erf(0.5, 0.5, &xl, &xu), 0);
  EXPECT_NEAR(xl, 0.476936, 2e-5);
  EXPECT_NEAR(xu, 0.476936, 2e-5);
  xl = -3, xu = 3;
  EXPECT_EQ(ia_bwd_psn(0.5, 0.9, &xl, &xu), 0);
  EXPECT_NEAR(xl, 0.0, 2e-5);
  EXPECT_NEAR(xu, 1.28155, 2e-5);
  EXPECT_EQ(ia_bwd_psn(1.5, 2, &xl, &xu), 3);
  EXPECT_EQ(ia_bwd_psl(-2, -1, &xl, &xu), 3);
  xl = -5, xu = 5;
  // The two densities belong to |x| = 2 and |x| = 1. The gap between -1 and 1 lies inside the
  // range and cannot be cut, so the result is [-2, 2].
  EXPECT_EQ(ia_bwd_normdens(0.053990966513, 0.241970724519, &xl, &xu), 0);
  EXPECT_NEAR(xl, -2.0, 1e-4);
  EXPECT_NEAR(xu, 2.0, 1e-4);
  // This range starts at 0.5, right of the peak, so the higher density now gives a lower end of 1.
  xl = 0.5, xu = 5;
  EXPECT_EQ(ia_bwd_normdens(0.053990966513, 0.241970724519, &xl, &xu), 0);
  EXPECT_NEAR(xl, 1.0, 1e-4);
  double yl = 2, yu = 5;
  xl = 0, xu = 10;
  EXPECT_EQ(ia_bwd_le(1, 1, &xl, &xu, &yl, &yu), 0);
  EXPECT_EQ(xl, 0.0);
  EXPECT_EQ(xu, 5.0);
  // y still ends at 5 and x starts at 6, so x <= y cannot hold.
  xl = 6, xu = 10;
  EXPECT_EQ(ia_bwd_le(1, 1, &xl, &xu, &yl, &yu), 3);
  // The ranges meet only in 5, which is enough for <= but not for a strict comparison.
  xl = 5, xu = 10, yl = 2, yu = 5;
  EXPECT_EQ(ia_bwd_lt(1, 1, &xl, &xu, &yl, &yu), 3);
  // Equality narrows both operands to the common part [2, 4].
  xl = 0, xu = 4, yl = 2, yu = 9;
  EXPECT_EQ(ia_bwd_eq(1, 1, &xl, &xu, &yl, &yu), 0);
  EXPECT_TRUE(xl == 2 && xu == 4 && yl == 2 && yu == 4);
  xl = -2, xu = 3;
  EXPECT_EQ(ia_bwd_not(1, 1, &xl, &xu), 0);
  EXPECT_TRUE(xl == 0 && xu == 0);
  // A true OR with x fixed at 0 leaves only y = 1.
  xl = 0, xu = 0, yl = 0, yu = 1;
  EXPECT_EQ(ia_bwd_or(1, 1, &xl, &xu, &yl, &yu), 0);
  EXPECT_TRUE(yl == 1 && yu == 1);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 1};
  EXPECT_EQ(ia_bwd_vor(0, 0, 3, lo, hi), 0);
  EXPECT_EQ(hi[2], 0.0);
  // A maximum of at most 3 caps both upper ends. The lower end 0 stays, because the other entry
  // can supply the maximum by itself.
  double ml[2] = {0, 2}, mh[2] = {5, 8};
  EXPECT_EQ(ia_bwd_max(1, 3, 2, ml, mh), 0);
  EXPECT_TRUE(mh[0] == 3 && mh[1] == 3 && ml[0] == 0 && ml[1] == 2);
  // The only entry is at least 4, above the largest allowed maximum 3.
  double bl[1] = {4}, bh[1] = {6};
  EXPECT_EQ(ia_bwd_max(1, 3, 1, bl, bh), 3);
  // Sign 1 needs x > 0. The range is closed, so 0 stays as its end; a range that ends at 0 has no
  // positive point and gives 3.
  xl = -3, xu = 4;
  EXPECT_EQ(ia_bwd_sign(1, 1, &xl, &xu), 0);
  EXPECT_TRUE(xl == 0 && xu == 4);
  xl = -3, xu = 0;
  EXPECT_EQ(ia_bwd_sign(1, 1, &xl, &xu), 3);
  // The value 2 holds on [2, 3). The open end 3 is kept, as a closed range cannot leave it out.
  xl = -10, xu = 10;
  EXPECT_EQ(ia_bwd_floor(2, 2, &xl, &xu), 0);
  EXPECT_TRUE(xl == 2 && xu == 3);
  // 3 is the only whole number in [2.5, 3], so x lies in [3, 4).
  xl = -10, xu = 10;
  EXPECT_EQ(ia_bwd_int(2.5, 3, &xl, &xu), 0);
  EXPECT_TRUE(xl == 3 && xu == 4);
  // INT(x) = -1 holds on [-1, 0): a whole negative upper end keeps the reals up to 0.
  xl = -10, xu = 10;
  EXPECT_EQ(ia_bwd_int(-1.5, -1, &xl, &xu), 0);
  EXPECT_TRUE(xl == -1 && xu == 0);
  // The whole numbers in [-3, -1.5] are -3 and -2, which hold on [-3, -1).
  xl = -10, xu = 10;
  EXPECT_EQ(ia_bwd_int(-3, -1.5, &xl, &xu), 0);
  EXPECT_TRUE(xl == -3 && xu == -1);
}

TEST(IntervalBackward, LogarithmicQueueingAndConditionalCases) {
  // With the base fixed at 10, a logarithm in [1, 2] gives x in [10, 100].
  double xl = 1, xu = 1000, yl = 10, yu = 10;
  EXPECT_EQ(ia_bwd_logb(1, 2, &xl, &xu, &yl, &yu), 0);
  EXPECT_NEAR(xl, 10, 1e-9);
  EXPECT_NEAR(xu, 100, 1e-9);
  EXPECT_NEAR(yl, 10, 1e-12);
  EXPECT_NEAR(yu, 10, 1e-12);
  // x ln x = 2 e^2 at x = e^2 only (on x >= 1): x narrows around that point.
  const double e2 = std::exp(2.0);
  xl = 1, xu = 100;
  EXPECT_EQ(ia_bwd_xlnx(2 * e2, 2 * e2, &xl, &xu), 0);
  EXPECT_TRUE(xl <= e2 && e2 <= xu);
  EXPECT_GT(xl, 3.0);
  EXPECT_LE(xu, 100.0);
  xl = 0, xu = 0.5;
  EXPECT_EQ(ia_bwd_xlnx(1, 2, &xl, &xu), 3);  // x ln x <= 0 below 1
  // w = 0 keeps both x = 0 and x = 1.
  xl = 0, xu = 5;
  EXPECT_EQ(ia_bwd_xlog10x(0, 0, &xl, &xu), 0);
  EXPECT_EQ(xl, 0.0);
  EXPECT_GE(xu, 1.0);
  // Above 0 alone, w = [-0.5, -0.1] gives x in (0, 1): 0 goes, the narrowing stays below 1.
  xl = 0, xu = 5;
  // Both ends of w lie above the minimum -1/e = -0.368, so there are solutions on both sides of
  // 1/e, and the range has to span them all.
  EXPECT_EQ(ia_bwd_xlnx(-0.3, -0.1, &xl, &xu), 0);
  EXPECT_GT(xl, 0.0);
  EXPECT_LT(xu, 1.0 + 1e-12);
  // MOD: w = [2, 2] with y = 3 keeps x = 2, 5, 8 of [0, 9]; x below 2 goes.
  xl = 0, xu = 9, yl = 3, yu = 3;
  EXPECT_EQ(ia_bwd_mod(2, 2, &xl, &xu, &yl, &yu), 0);
  EXPECT_NEAR(xl, 2.0, 1e-12);
  EXPECT_LE(xl, 2.0);
  // x = 8 is a solution and 9 is not, so the upper end may fall anywhere from 8 to 9.
  EXPECT_TRUE(xu >= 8.0 && xu <= 9.0 && yl == 3 && yu == 3);
  xl = 0, xu = 9, yl = 3, yu = 3;
  EXPECT_EQ(ia_bwd_mod(5, 6, &xl, &xu, &yl, &yu), 3);  // remainders by 3 lie below 3
  xl = 1, xu = 4, yl = 3, yu = 3;
  EXPECT_EQ(ia_bwd_wrap(3, 3, &xl, &xu, &yl, &yu), 0);  // WRAP(x, 3) = 3 at x = 3 only
  EXPECT_NEAR(xl, 3.0, 1e-12);
  EXPECT_LE(xl, 3.0);
  EXPECT_LE(xu, 4.0);
  // The result range, both start ranges, the status, and in the fields ending in 2 the ranges
  // expected afterwards, which are not compared for status 3.
  struct Two {
    const char *name;
    int (*f)(double, double, double *, double *, double *, double *);
    double wl, wu, xl, xu, yl, yu;
    int rc;
    double xl2, xu2, yl2, yu2;
  };
  // A "peb" result below 1 needs x <= y: x in [3, 9] and y in [1, 5] become [3, 5] each, and x
  // from 6 on leaves nothing. "pel" and "pps" only raise negative lower ends to 0. An "fpa" value
  // is never negative and an "fpl" value never above 1, so those ranges are infeasible.
  const Two two[] = {
      {"pel", ia_bwd_pel, 0.2, 0.3, -1, 5, 2, 7, 0, 0, 5, 2, 7},
      {"peb", ia_bwd_peb, 0.2, 0.3, 3, 9, 1, 5, 0, 3, 5, 3, 5},
      {"peb apart", ia_bwd_peb, 0.2, 0.3, 6, 9, 1, 5, 3, 0, 0, 0, 0},
      // A load above the servers waits with probability 1.
      {"peb saturated", ia_bwd_peb, 0.5, 1, 6, 9, 1, 5, 0, 6, 9, 1, 5},
      {"fpa negative", ia_bwd_fpa, -5, -1, 0, 1, 0, 1, 3, 0, 0, 0, 0},
      {"fpl above 1", ia_bwd_fpl, 2, 3, 0, 1, 0, 1, 3, 0, 0, 0, 0},
      {"pps", ia_bwd_pps, 0, 1, -2, 3, -1, 4, 0, 0, 3, 0, 4},
  };
  for (const Two &c : two) {
    double a = c.xl, b = c.xu, p = c.yl, q = c.yu;
    EXPECT_EQ(c.f(c.wl, c.wu, &a, &b, &p, &q), c.rc) << c.name;
    if (c.rc == 0) {
      // Exact comparison is right here, because each expected end is 0 or an end of a start range
      // and needs no rounding.
      EXPECT_TRUE(a == c.xl2 && b == c.xu2 && p == c.yl2 && q == c.yu2) << c.name;
    }
  }
  // IF: only the then-range meets w, so t narrows to w and a binary condition to 1.
  const double tol = 1e-6;
  double cl = 0, ch = 1, tl = 5, th = 6, el = 0, eh = 1;
  EXPECT_EQ(ia_bwd_if(&tol, 5, 5.5, 'B', &cl, &ch, &tl, &th, &el, &eh), 0);
  EXPECT_TRUE(cl == 1 && ch == 1 && tl == 5 && th == 5.5 && el == 0 && eh == 1);
  // A general condition must only be nonzero: small values take the then-branch too.
  cl = 0, ch = 1, tl = 5, th = 6;
  EXPECT_EQ(ia_bwd_if(&tol, 5, 5.5, 'C', &cl, &ch, &tl, &th, &el, &eh), 0);
  EXPECT_TRUE(cl == 0 && ch == 1 && tl == 5 && th == 5.5);
  // Only the else-range meets w: the condition is 0.
  cl = -1, ch = 1, tl = 5, th = 6;
  // el and eh still hold [0, 1], which the calls before left alone. This call narrows them to w,
  // so they are set again below.
  EXPECT_EQ(ia_bwd_if(&tol, 0.2, 0.4, 'C', &cl, &ch, &tl, &th, &el, &eh), 0);
  EXPECT_TRUE(cl == 0 && ch == 0 && el == 0.2 && eh == 0.4);
  // The then-range still meets w, but a condition fixed at 0 can only take the else-branch, whose
  // [0, 1] misses w.
  cl = 0, ch = 0, el = 0, eh = 1;
  EXPECT_EQ(ia_bwd_if(&tol, 5, 5.5, 'B', &cl, &ch, &tl, &th, &el, &eh), 3);
  // Neither [7, 8] nor [0, 1] meets [5, 5.5], so no condition helps.
  cl = 0, ch = 1, tl = 7, th = 8, el = 0, eh = 1;
  EXPECT_EQ(ia_bwd_if(&tol, 5, 5.5, 'B', &cl, &ch, &tl, &th, &el, &eh), 3);
}

// The density of a single point (the result range of a box that an equation pinned) must
// keep that point: the bound |x| <= r from the lower end of the range may not fall short
// of |x|, on either side of 0 and near the peak as well as in the tails.
TEST(IntervalBackward, DensityOfOnePointKeepsThePoint) {
  // Points on both sides of 0, close to the peak, where the density is flat and its inverse least
  // exact, and out in the tails.
  for (double x : {-0.936254686612, 0.936254686612, -0.5, 0.02, 1.0, -2.5, 4.0}) {
    SCOPED_TRACE(x);
    double c = 0.0, d = 0.0;
    ev_std_normal(&x, &c, &d, nullptr);
    // The start range is the point itself, so an error in the bound must neither empty it nor move
    // an end.
    double xl = x, xu = x;
    ASSERT_EQ(ia_bwd_normdens(d, d, &xl, &xu), 0);
    EXPECT_EQ(xl, x);
    EXPECT_EQ(xu, x);
    // From a wide range the bounds themselves show. They are compared without a tolerance, since
    // falling short of |x| by any amount loses the solution.
    xl = -5.0, xu = 5.0;
    ASSERT_EQ(ia_bwd_normdens(d, d, &xl, &xu), 0);
    EXPECT_GE(xu, std::fabs(x));
    EXPECT_LE(xl, -std::fabs(x));
  }
}

}  // namespace
