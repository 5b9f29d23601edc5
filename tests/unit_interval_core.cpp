// The interval layer: outward rounding, the arithmetic and set operations and the
// exponential, logarithmic, root, sign and rounding ranges, on their exact cases, and
// every operator's range through KXexecuteInstruct mode 3 against values sampled over
// a table of boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "global/interval/interval.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::num;
using evaltest::op;
using evaltest::var;
using evaltest::Words;

// Checks interval functions on boxes whose ranges are worked out by hand, then checks whole
// operators by sampling. The small wrappers turn calls that write through two pointers into a
// Range value, which expect_range compares bit-close, with no tolerance. The last test loads one
// postfix program at a time into a fresh model, asks the interpreter for its range over a box,
// evaluates the same program at points of that box and requires those values to lie inside. One
// seeded generator runs through that whole table, so the sampled points depend on the order of
// operators and boxes.
struct Range {
  double lo, up;
};

Range un(void (*f)(double, double, double *, double *), double l, double u) {
  Range r{0, 0};
  f(l, u, &r.lo, &r.up);
  return r;
}
// The function pointer's return type picks this overload, for functions that return a status. A
// nonzero status is recorded as a failure, but the range still comes back, so the caller's own
// checks run too.
Range un(int (*f)(double, double, double *, double *), double l, double u) {
  Range r{0, 0};
  EXPECT_EQ(f(l, u, &r.lo, &r.up), 0);
  return r;
}
Range bin(void (*f)(double, double, double, double, double *, double *), double a, double b,
          double c, double d) {
  Range r{0, 0};
  f(a, b, c, d, &r.lo, &r.up);
  return r;
}
// Status 0 is required even where the power has no real value; such a case shows only in the ends,
// as with lower 1e300 above upper -1e300 in PowerCases.
Range power(double a, double b, double c, double d) {
  Range r{0, 0};
  EXPECT_EQ(ia_pow(a, b, c, d, &r.lo, &r.up), 0);
  return r;
}

// Equality is exact, so rounding margins must be spelled out in the expected ends. -0.0 passes for
// 0.0, and a NaN end fails.
void expect_range(Range r, double lo, double up) {
  EXPECT_EQ(r.lo, lo);
  EXPECT_EQ(r.up, up);
}

TEST(IntervalCore, OutwardRounding) {
  // 1e300 stands for infinity: the limit itself takes no outward step, and values beyond it are
  // pulled back to it.
  EXPECT_EQ(ia_round_down(1e300), 1e300);
  EXPECT_EQ(ia_round_up(-1e301), -1e300);
  // Rounding a tiny positive number down stops at 0 instead of crossing it, which keeps a positive
  // quantity's lower end nonnegative.
  EXPECT_EQ(ia_round_down(5e-324), 0.0);
  EXPECT_EQ(ia_round_down(0.0), 0.0);
  EXPECT_EQ(ia_round_up(HUGE_VAL), 1e300);
  EXPECT_EQ(ia_round_down(NAN), 0.0);
  // From the negative side the step must still move outward, yet stay tiny: below 0 but above
  // three times the smallest normal number.
  EXPECT_LT(ia_round_down(-5e-324), 0.0);
  EXPECT_GT(ia_round_down(-5e-324), -3 * DBL_MIN);
  for (double x : {1.0, -1.0, 3.7e-200, -2.5e250, 1e-310, 123.456}) {
    EXPECT_LT(ia_round_down(x), x);
    EXPECT_GT(ia_round_up(x), x);
    // A positive x must not round to a negative number, nor to -0.0, which signbit would also
    // report.
    EXPECT_EQ(std::signbit(ia_round_down(x)) && x > 0, false);
  }
}

TEST(IntervalCore, ArithmeticExactCases) {
  // A difference of equal ends is exactly 0 with no margin, and this holds at the 1e300 limit as
  // well.
  expect_range(bin(ia_sub, 2.5, 2.5, 2.5, 2.5), 0.0, 0.0);
  expect_range(bin(ia_sub, 1e300, 1e300, 1e300, 1e300), 0.0, 0.0);
  expect_range(bin(ia_add, 1e300, 1e300, 1e300, 1e300), 1e300, 1e300);
  const Range m = bin(ia_mul, -1e30, 1e30, -1e30, 1e30);
  EXPECT_LT(m.lo, -1e60);
  EXPECT_GT(m.up, 1e60);
  EXPECT_GT(m.up, -m.lo * 0.999);
  // A divisor that touches 0 at one end leaves a one-sided range: 1/4 is the smallest quotient and
  // the other end is unbounded. The next three lines mirror this for the other signs.
  expect_range(bin(ia_div, 1, 2, 0, 4), ia_round_down(0.25), 1e300);
  expect_range(bin(ia_div, 1, 2, -4, 0), -1e300, ia_round_up(-0.25));
  expect_range(bin(ia_div, -2, -1, -4, 0), ia_round_down(0.25), 1e300);
  expect_range(bin(ia_div, -2, -1, 0, 4), -1e300, ia_round_up(-0.25));
  // With 0 in both numerator and divisor, or a divisor that is only 0, nothing can be excluded and
  // the whole line is expected.
  expect_range(bin(ia_div, 0, 2, 0, 4), -1e300, 1e300);
  expect_range(bin(ia_div, 1, 2, 0, 0), -1e300, 1e300);
}

TEST(IntervalCore, PowerCases) {
  // Exponent 0 gives 1 for negative, zero-touching and positive bases alike, widened by 4.4e-16 on
  // each side.
  for (double l : {-3.0, 0.0, 2.0}) expect_range(power(l, l + 1, 0, 0), 0.9999999999999996, 1.0000000000000004);
  // An even power over a base that crosses 0 has its minimum inside the box, not at an end: the
  // ends give 4 and 9, but the lower bound is 0.
  const Range sq = power(-2, 3, 2, 2);
  EXPECT_EQ(sq.lo, 0.0);
  EXPECT_GT(sq.up, 9.0);
  EXPECT_LT(sq.up, 9.0 + 1e-13);
  const Range c = power(-3, -2, 3, 3);
  EXPECT_LT(c.lo, -27.0);
  EXPECT_GT(c.lo, -27.0 - 1e-12);
  EXPECT_GT(c.up, -8.0);
  EXPECT_LT(c.up, -8.0 + 1e-12);
  // A base wholly below 0 has no real square root, and the result is an inverted pair, lower above
  // upper. On the next line only the part [0, 9] of the base counts, giving 0 to 3.
  expect_range(power(-4, -1, 0.5, 0.5), 1e300, -1e300);
  expect_range(power(-4, 9, 0.5, 0.5), 0.0, ia_round_up(3.0));
  expect_range(power(-1, -0.5, -0.4, 0.4), 1.0, 1.0);
  expect_range(power(-1, -0.5, 0.2, 0.7), -1e300, 1e300);
  // The largest magnitude comes from the base end nearest 0 with the negative exponent: 0.5^-0.5
  // is about 1.414. The sign is left open, hence the symmetric range.
  const double big = ia_round_up(std::pow(0.5, -0.5));
  expect_range(power(-1, -0.5, -0.5, 0.5), -big, big);
  // The reciprocal falls from unbounded at 0 to 1/4 at 4. When 0 lies inside the base, as in [-2,
  // 3], both signs are unbounded.
  const Range inv = power(0, 4, -1, -1);
  EXPECT_LT(inv.lo, 0.25);
  EXPECT_GT(inv.lo, 0.25 - 1e-15);
  EXPECT_EQ(inv.up, 1e300);
  expect_range(power(-2, 3, -1, -1), -1e300, 1e300);
  for (int dir : {-1, 1}) EXPECT_EQ(ia_pow_int(-7.5, 0, dir), 1.0);
  // At the pole the rounding direction alone decides the result: -1 returns the lower limit and 1
  // the upper, so either end remains a valid bound.
  EXPECT_EQ(ia_pow_int(0, -2, -1), -1e300);
  EXPECT_EQ(ia_pow_int(0, -2, 1), 1e300);
  // An exponent -1/3 over a base below zero: the reciprocal of the cube root's range.
  const Range r = power(-8, -1, -1.0 / 3.0, -1.0 / 3.0);
  // The cube root of [-8, -1] is [-2, -1], so the reciprocals span [-1, -0.5].
  EXPECT_LE(r.lo, -1.0);
  EXPECT_GE(r.up, -0.5);
  EXPECT_GT(r.lo, -1.0 - 1e-12);
  EXPECT_LT(r.up, -0.5 + 1e-12);
}

TEST(IntervalCore, IntersectionOverlapHull) {
  Range r{-9, -9};
  // A gap of 5e-11 is within tolerance, so the intervals count as touching and the result
  // collapses to the point 1. A gap of 0.1 returns status 3.
  EXPECT_EQ(ia_intersect(0, 1, 1 + 5e-11, 2, &r.lo, &r.up), 0);
  expect_range(r, 1.0, 1.0);
  EXPECT_EQ(ia_intersect(0, 1, 1.1, 2, &r.lo, &r.up), 3);
  expect_range(r, 1.0, 1.0);
  // The tolerance grows with magnitude: a gap of 1e9 at 1e20 is a relative 1e-11 and still counts
  // as touching.
  EXPECT_EQ(ia_intersect(0, 1e20, 1e20 + 1e9, 2e20, &r.lo, &r.up), 0);
  expect_range(r, 1e20, 1e20);
  EXPECT_EQ(ia_intersect(0, 4, 1, 2, nullptr, &r.up), 0);
  EXPECT_EQ(r.up, 2.0);
  EXPECT_EQ(ia_overlap_test(0, 1, 1 + 5e-11, 2), 5);
  EXPECT_EQ(ia_overlap_test(0, 1e20, 1e20 + 1e9, 2e20), 5);
  EXPECT_EQ(ia_overlap_test(0, 1, 1.1, 2), 1);
  const double al[3] = {0, 0, 0}, au[3] = {2, 1, 1}, bl[3] = {1, 3, 0}, bu[3] = {3, 4, 1};
  double lo[3] = {-9, -9, -9}, up[3] = {-9, -9, -9};
  // The first pair meets in [1, 2] and the second is disjoint, so work stops there. The -9 fill
  // shows that neither the failing element nor the one after it is written.
  EXPECT_EQ(ia_intersect_vec(3, al, au, bl, bu, lo, up), 3);
  EXPECT_EQ(lo[0], 1.0);
  EXPECT_EQ(up[0], 2.0);
  EXPECT_EQ(lo[1], -9.0);
  EXPECT_EQ(lo[2], -9.0);
  EXPECT_EQ(ia_intersect_vec(0, al, au, bl, bu, lo, up), 0);
  ia_hull_vec(3, al, au, bl, bu, lo, up);
  // The hull of [0, 1] and [3, 4] also covers the gap between them.
  EXPECT_EQ(lo[1], 0.0);
  EXPECT_EQ(up[1], 4.0);
}

TEST(IntervalCore, ElementaryExactCases) {
  expect_range(un(ia_ln, 0, 1), -1e300, 0.0);
  expect_range(un(ia_ln, -2, -1), -1e300, 1e300);
  expect_range(un(ia_ln, 0, 0), -1e300, -1e300);
  expect_range(un(ia_log10, 1, 100), 0.0, ia_round_up(2.0));
  const Range lb = bin(ia_logb, 8, 8, 2, 2);
  EXPECT_NEAR(lb.lo, 3.0, 1e-14);
  EXPECT_LT(lb.lo, 3.0);
  EXPECT_GT(lb.up, 3.0);
  // The base range [0.5, 2] contains 1, where the logarithm of the base is 0, so the quotient is
  // unbounded.
  expect_range(bin(ia_logb, 2, 4, 0.5, 2), -1e300, 1e300);
  // x ln x is 0 at both ends of [0, 1] and dips to -1/e, about -0.3679, at x = 1/e. Testing only
  // the ends would miss that minimum.
  const double m = std::exp(-1.0);
  const Range x = un(ia_xlnx, 0, 1);
  EXPECT_LT(x.lo, m * std::log(m));
  EXPECT_NEAR(x.lo, -0.3679, 1e-4);
  EXPECT_EQ(x.up, 0.0);
  expect_range(un(ia_xlnx, -1, 0), 0.0, 0.0);
  expect_range(un(ia_xlnx, -2, -1), -1e300, -1e300);
  expect_range(un(ia_sqrt, 0, 4), 0.0, ia_round_up(2.0));
  expect_range(un(ia_sqrt, -1, 4), -1e300, ia_round_up(2.0));
  expect_range(un(ia_sqr, -3, 2), 0.0, ia_round_up(9.0));
  expect_range(un(ia_abs, -3, 2), 0.0, 3.0);
  expect_range(un(ia_abs, -3, -2), 2.0, 3.0);
  // A nonzero end as small as 1e-20 leaves the sign open in both directions, while an exact 0
  // paired with 1 gives 0 to 1.
  expect_range(un(ia_sign, 1e-20, 1), -1.0, 1.0);
  expect_range(un(ia_sign, 0, 1e-20), -1.0, 1.0);
  expect_range(un(ia_sign, 0, 1), 0.0, 1.0);
  // Here -2.5 goes to -2, towards zero. ia_int takes it to -3 instead, and takes an exact -3 to
  // -4.
  expect_range(un(ia_floor, -2.5, 3.7), -2.0, 3.0);
  expect_range(un(ia_int, -2.5, 3.7), -3.0, 3.0);
  expect_range(un(ia_int, -3, -3), -4.0, -4.0);
  const Range t = bin(ia_round_digits, 2.6, 2.6, 0, 0);
  EXPECT_NEAR(t.lo, 2.0, 1e-14);
  EXPECT_NEAR(t.up, 2.0, 1e-14);
  EXPECT_LE(t.lo, 2.0);
  expect_range(un(ia_sin, 0, 7), -1.0, 1.0);
  // [4, 5] contains 3 pi / 2, about 4.712, so the minimum is interior and is -1 with a margin. The
  // maximum is at an end, sin 4, about -0.757.
  EXPECT_EQ(un(ia_sin, 4, 5).lo, -1.0000000000000004);
  EXPECT_EQ(un(ia_sin, 4, 5).up, ia_round_up(std::max(std::sin(4.0), std::sin(5.0))));
  EXPECT_EQ(un(ia_sin, -2, -1).lo, -1.0000000000000004);
  EXPECT_EQ(un(ia_cos, -1, 1).up, 1.0000000000000004);
  EXPECT_EQ(un(ia_cos, 3, 3.5).lo, -1.0000000000000004);
  // A pole at pi / 2 lies inside [1, 2]. The tangent's limit is 1e30, not the 1e300 used
  // elsewhere.
  expect_range(un(ia_tan, 1, 2), -1e30, 1e30);
  expect_range(un(ia_tan, 0, 3.2), -1e30, 1e30);
  expect_range(un(ia_asin, 2, 3), 1e300, 1e300);
  expect_range(un(ia_acos, 2, 3), -1e300, -1e300);
  expect_range(un(ia_acosh, 0.5, 0.9), -1e300, 1e300);
  expect_range(un(ia_atanh, -1, 1), -1e300, 1e300);
  // The horizontal coordinate comes first: the point (-1, 2) has the angle 2.034 and (-2, 1) has
  // 2.678, both in the second quadrant.
  const Range a2 = bin(ia_atan2, -2, -1, 1, 2);
  EXPECT_NEAR(a2.lo, std::atan(-2.0) + M_PI, 1e-12);
  EXPECT_NEAR(a2.up, std::atan(-0.5) + M_PI, 1e-12);
  expect_range(bin(ia_ge, 2, 3, 1, 2), 1.0, 1.0);
  expect_range(bin(ia_gt, 1, 2, 2, 3), 0.0, 0.0);
  const double ml[1] = {-1e300}, mu[1] = {-5}, nl[1] = {5}, nu[1] = {1e300};
  Range ex{0, 0};
  // Ends beyond 1e30 are cut to it in the extremum functions, so -1e300 comes back as -1e30.
  ia_max(ml, mu, 1, &ex.lo, &ex.up);
  expect_range(ex, -1e30, -5.0);
  ia_min(nl, nu, 1, &ex.lo, &ex.up);
  expect_range(ex, 5.0, 1e30);
  ia_sum(ml, mu, 0, &ex.lo, &ex.up);
  expect_range(ex, 0.0, 0.0);
  const double sl[2] = {1, 3}, su[2] = {2, 4};
  ia_avg(sl, su, 2, &ex.lo, &ex.up);
  EXPECT_TRUE(ex.lo < 2.0 && ex.lo > 2.0 - 1e-14 && ex.up > 3.0 && ex.up < 3.0 + 1e-14);
  expect_range(un(ia_psn, -10, 10), 0.0, 1.0);
  EXPECT_EQ(un(ia_psn, 9, 10).up, 1.0);
  EXPECT_LT(un(ia_psn, 0, 0).lo, 0.5);
  EXPECT_GT(un(ia_psn, 0, 0).up, 0.5);
  expect_range(un(ia_normsinv, 1, 2), ia_round_down(1e30), ia_round_up(1e30));
  EXPECT_LT(un(ia_normsinv, 0, 0.5).lo, -1e30);
  // The density peaks inside the box at 0, and its minimum is at 2, the end farther from 0.
  const Range nd = un(ia_normdens, -1, 2);
  EXPECT_NEAR(nd.lo, 0.05399, 1e-5);
  EXPECT_NEAR(nd.up, 0.398942, 1e-6);
  Range g{0, 0};
  ia_lgm(-3, -1, &g.lo, &g.up, nullptr);
  expect_range(g, 1e300, 1e300);
  // The log-gamma function has an interior minimum of about -0.1215 near 1.46. The upper end is at
  // 3, where gamma is 2.
  ia_lgm(1, 3, &g.lo, &g.up, nullptr);
  EXPECT_LT(g.lo, -0.12148629054713904);
  EXPECT_NEAR(g.up, std::log(2.0), 1e-8);
  const Range md = bin(ia_mod, 5, 5, 3, 3);
  EXPECT_LE(md.lo, 2.0);
  EXPECT_GE(md.up, 2.0);
  EXPECT_NEAR(md.up - md.lo, 0.0, 1e-12);
}

TEST(IntervalCore, QueueingAndPresentValueCases) {
  const double up1 = 1.0000000000000004, low1 = 0.9999999999999996;
  expect_range(bin(ia_peb, 5, 6, 2, 3), low1, up1);
  expect_range(bin(ia_pel, -1, 0, 2, 3), 0.0, 0.0);
  expect_range(bin(ia_pel, -2, -1, 2, 3), 0.0, 0.0);
  expect_range(bin(ia_pel, 1, 2, -3, -2), low1, up1);
  // Poisson: the lower end at (2, 3), the upper at (1, 4), with the sums' margins.
  double p23 = 0.0, p14 = 0.0;
  // ASSERT is used because both values serve as references below: about 0.857 for mean 2 and count
  // 3, and 0.996 for mean 1 and count 4.
  ASSERT_EQ(KXcalcCdfPoisson(3, 2.0, &p23), 0);
  ASSERT_EQ(KXcalcCdfPoisson(4, 1.0, &p14), 0);
  const Range pps = bin(ia_pps, 1, 2, 3, 4);
  EXPECT_LT(pps.lo, p23);
  EXPECT_GT(pps.lo, p23 - 1e-8);
  EXPECT_GT(pps.up, p14);
  EXPECT_LT(pps.up, p14 + 1e-8);
  expect_range(bin(ia_fpa, 0, 0.1, -2, -1), -1e300, -1e300);
  expect_range(bin(ia_fpa, -2, -1, 1, 2), 1e300, 1e300);
  // The factor falls as the rate rises, so the lower end belongs to rate 0.1, about 6.145, and the
  // upper to 0.05, about 7.722.
  const Range fpa = bin(ia_fpa, 0.05, 0.1, 10, 10);
  EXPECT_NEAR(fpa.lo, (1 - std::pow(1.1, -10)) / 0.1, 1e-9);
  EXPECT_LE(fpa.lo, (1 - std::pow(1.1, -10)) / 0.1);
  EXPECT_NEAR(fpa.up, (1 - std::pow(1.05, -10)) / 0.05, 1e-9);
  // Rates just above 0 leave 1 + r rounded to 1 or to its next number: the evaluator's
  // quotient then lies anywhere in [0, 2n], and a range reaching r = 0 holds it.
  const Range fpa0 = bin(ia_fpa, 0, 0.1, 10, 10);
  EXPECT_EQ(fpa0.lo, 0.0);
  // A rate of 1.2e-16 is just over half a step, so 1 + r rounds up to 1 + 2.2e-16 and the quotient
  // is about 18.5, not the mathematical limit 10. The upper end must cover that.
  EXPECT_GE(fpa0.up, (1 - std::pow(1 + 2.220446049250313e-16, -10)) / 1.2e-16);
  const Range fpl = bin(ia_fpl, 0, 0.1, 0, 5);
  EXPECT_EQ(fpl.lo, ia_round_down(std::pow(1.1, -5)));
  EXPECT_EQ(fpl.up, up1);
  // The standardised point: (x - mean) / sd.
  Range nd{0, 0};
  ia_normpdf(1, 1, 0, 0, 1, 1, &nd.lo, &nd.up);
  EXPECT_NEAR(nd.lo, 0.2419707, 1e-6);
  EXPECT_NEAR(nd.up, 0.2419707, 1e-6);
  // NORMCDF divides by sd: x = 1, mean 0, sd 0.5 gives about 1.9545.
  ia_normcdf(1, 1, 0, 0, 0.5, 0.5, &nd.lo, &nd.up);
  // The normal probability at 2 is 0.97725, and dividing by 0.5 gives 1.9545. The result exceeds
  // 1, so it must not be clipped like a probability.
  EXPECT_LT(nd.lo, 1.9545);
  EXPECT_GT(nd.up, 1.9544);
  EXPECT_NEAR(nd.up - nd.lo, 0.0, 1e-12);
}

// One operator over variables x0 (and x1) in the box, the range from mode 3 against the
// values at sampled points.
class IntervalEnclosure : public evaltest::EvalModel {
 protected:
  // Loads the program, takes its range over the box and tests sampled values against it. A failed
  // ASSERT leaves only this method, so the caller has to test for a fatal failure itself.
  void check(const std::string &name, const Words &code, int nVars, const std::vector<double> &numbers,
             const std::vector<double> &lo, const std::vector<double> &up, std::mt19937 &gen) {
    SCOPED_TRACE(name);
    // A fresh model per operator and box; the fixture's model comes back on every exit.
    struct Swap {
      // References make the swap act on the callers' own handles. The destructor swaps them back
      // even when an ASSERT returns early.
      KXmodel &a, &b;
      Swap(KXmodel &x, KXmodel &y) : a(x), b(y) { std::swap(a, b); }
      ~Swap() { std::swap(a, b); }
    };
    // Declared before the swap guard, so it is destroyed after it: the handles are back in place
    // before the fresh model goes away.
    EnvModel fresh;
    ASSERT_EQ(KXsetModelIntParameter(fresh.model, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    Swap swap(em.model, fresh.model);
    ASSERT_EQ(load(code, {}, nVars, numbers), 0);
    double il = 0.0, iu = 0.0;
    ASSERT_EQ(KXexecuteInstruct(model, 3, 0, 0, 0, 0, 0, nullptr, lo.data(), up.data(), nullptr,
                                nullptr, &il, &iu),
              0);
    // The ends must be within the limits; a NaN end also fails these comparisons.
    EXPECT_GE(il, -1e300);
    EXPECT_LE(iu, 1e300);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int seen = 0;
    for (int s = 0; s < 1000; ++s) {
      std::vector<double> x(nVars);
      for (int j = 0; j < nVars; ++j) {
        // Ends and whole numbers inside the box get their share of the points.
        const double t = unit(gen);
        // The choice depends on s, not j, so all variables take their lower ends together, or
        // their upper ends together. Mixed corners are not picked deliberately.
        x[j] = s % 10 == 0 ? lo[j] : (s % 10 == 1 ? up[j] : lo[j] + t * (up[j] - lo[j]));
        // Rounding can leave a narrow box, so the result is clamped: in [1.7, 1.7], 2 comes back
        // to 1.7.
        if (s % 10 == 2) x[j] = std::min(up[j], std::max(lo[j], std::round(x[j])));
      }
      int rc = -1;
      const double v = value(0, 0, x, &rc);
      // Outside the operator's domain: a fault status or the evaluator's fault value.
      if (rc != 0 || !std::isfinite(v) || std::fabs(v) >= 1e30) continue;
      ++seen;
      // No tolerance is allowed: the range has to cover the evaluator's rounding errors as well as
      // the exact result.
      ASSERT_LE(il, v) << "x0 = " << x[0] << " [" << il << ", " << iu << "]";
      ASSERT_GE(iu, v) << "x0 = " << x[0] << " [" << il << ", " << iu << "]";
    }
    (void)seen;
  }
};

TEST_F(IntervalEnclosure, EveryOperatorOverBoxTable) {
  struct Op {
    std::string name;
    Words code;
    int nVars;
  };
  // Programs are postfix, operands before the operator. num(i) indexes the numbers table below, so
  // num(3) is the exponent 1/3, and the second argument of op gives the operand count for sum,
  // avg, min and max.
  const std::vector<Op> ops = {
      {"plus", cat({var(0), var(1), op(EP_PLUS)}), 2},
      {"minus", cat({var(0), var(1), op(EP_MINUS)}), 2},
      {"multiply", cat({var(0), var(1), op(EP_MULTIPLY)}), 2},
      {"divide", cat({var(0), var(1), op(EP_DIVIDE)}), 2},
      {"power", cat({var(0), var(1), op(EP_POWER)}), 2},
      {"power_half", cat({var(0), num(0), op(EP_POWER)}), 1},
      {"power_int", cat({var(0), num(1), op(EP_POWER)}), 1},
      {"power_neg", cat({var(0), num(2), op(EP_POWER)}), 1},
      {"power_cube_root", cat({var(0), num(3), op(EP_POWER)}), 1},
      {"negate", cat({var(0), op(EP_NEGATE)}), 1},
      {"exp", cat({var(0), op(EP_EXP)}), 1},
      {"ln", cat({var(0), op(EP_LN)}), 1},
      {"log", cat({var(0), op(EP_LOG)}), 1},
      {"logb", cat({var(0), var(1), op(EP_LOGB)}), 2},
      {"lnx", cat({var(0), op(EP_LNX)}), 1},
      {"logx", cat({var(0), op(EP_LOGX)}), 1},
      {"sqrt", cat({var(0), op(EP_SQRT)}), 1},
      {"sqr", cat({var(0), op(EP_SQR)}), 1},
      {"abs", cat({var(0), op(EP_ABS)}), 1},
      {"sign", cat({var(0), op(EP_SIGN)}), 1},
      {"floor", cat({var(0), op(EP_FLOOR)}), 1},
      {"int", cat({var(0), op(EP_INT)}), 1},
      {"round", cat({var(0), var(1), op(EP_ROUND)}), 2},
      {"roundup", cat({var(0), var(1), op(EP_ROUNDUP)}), 2},
      {"rounddown", cat({var(0), var(1), op(EP_ROUNDDOWN)}), 2},
      {"trunc", cat({var(0), var(1), op(EP_TRUNC)}), 2},
      {"mod", cat({var(0), var(1), op(EP_MOD)}), 2},
      {"wrap", cat({var(0), var(1), op(EP_WRAP)}), 2},
      {"sin", cat({var(0), op(EP_SIN)}), 1},
      {"cos", cat({var(0), op(EP_COS)}), 1},
      {"tan", cat({var(0), op(EP_TAN)}), 1},
      {"atan", cat({var(0), op(EP_ATAN)}), 1},
      {"asin", cat({var(0), op(EP_ASIN)}), 1},
      {"acos", cat({var(0), op(EP_ACOS)}), 1},
      {"sinh", cat({var(0), op(EP_SINH)}), 1},
      {"cosh", cat({var(0), op(EP_COSH)}), 1},
      {"tanh", cat({var(0), op(EP_TANH)}), 1},
      {"asinh", cat({var(0), op(EP_ASINH)}), 1},
      {"acosh", cat({var(0), op(EP_ACOSH)}), 1},
      {"atanh", cat({var(0), op(EP_ATANH)}), 1},
      {"atan2", cat({var(0), var(1), op(EP_ATAN2)}), 2},
      {"equal", cat({var(0), var(1), op(EP_EQUAL)}), 2},
      {"not_equal", cat({var(0), var(1), op(EP_NOT_EQUAL)}), 2},
      {"ltoreq", cat({var(0), var(1), op(EP_LTOREQ)}), 2},
      {"gtoreq", cat({var(0), var(1), op(EP_GTOREQ)}), 2},
      {"lthan", cat({var(0), var(1), op(EP_LTHAN)}), 2},
      {"gthan", cat({var(0), var(1), op(EP_GTHAN)}), 2},
      {"and", cat({var(0), var(1), op(EP_AND)}), 2},
      {"or", cat({var(0), var(1), op(EP_OR)}), 2},
      {"not", cat({var(0), op(EP_NOT)}), 1},
      {"if", cat({var(0), var(1), num(2), op(EP_IF)}), 2},
      {"sum", cat({var(0), var(1), num(1), op(EP_SUM, 3)}), 2},
      {"avg", cat({var(0), var(1), num(1), op(EP_AVG, 3)}), 2},
      {"min", cat({var(0), var(1), op(EP_MIN, 2)}), 2},
      {"max", cat({var(0), var(1), op(EP_MAX, 2)}), 2},
      {"psn", cat({var(0), op(EP_PSN)}), 1},
      {"psl", cat({var(0), op(EP_PSL)}), 1},
      {"normdens", cat({var(0), op(EP_NORMDENS)}), 1},
      {"normsinv", cat({var(0), op(EP_NORMSINV)}), 1},
      {"lnpsnx", cat({var(0), op(EP_LNPSNX)}), 1},
      {"lncpsn", cat({var(0), op(EP_LNCPSN)}), 1},
      {"lgm", cat({var(0), op(EP_LGM)}), 1},
      {"xexpnax", cat({var(0), var(1), op(EP_XEXPNAX)}), 2},
      {"peb", cat({var(0), var(1), op(EP_PEB)}), 2},
      {"pel", cat({var(0), var(1), op(EP_PEL)}), 2},
      {"pps", cat({var(0), var(1), op(EP_PPS)}), 2},
      {"fpa", cat({var(0), var(1), op(EP_FPA)}), 2},
      {"fpl", cat({var(0), var(1), op(EP_FPL)}), 2},
      // x, mean 0.5 and the deviation over the box; x, the mean over the box, deviation 3.
      {"normpdf", cat({var(0), num(0), var(1), op(EP_NORMPDF)}), 2},
      {"normcdf", cat({var(0), num(0), var(1), op(EP_NORMCDF)}), 2},
      {"normpdf_mean", cat({var(0), var(1), num(1), op(EP_NORMPDF)}), 2},
      {"normcdf_mean", cat({var(0), var(1), num(1), op(EP_NORMCDF)}), 2},
  };
  // Numbers: 0.5, 3, -2, 1/3.
  const std::vector<double> numbers{0.5, 3.0, -2.0, 1.0 / 3.0};
  // The boxes lie on either side of 0, cross it, touch it from each side or shrink to a point. The
  // narrow ones surround 0, 3 and 1, where rounding and domain edges matter most.
  const std::vector<std::pair<double, double>> boxes = {
      {-5, -1}, {-3, 2}, {0.5, 4}, {-1e3, 1e3}, {1.7, 1.7}, {0, 2}, {-2, 0},
      {1, 3},   {-4, -2}, {-1e-9, 1e-9}, {2.9999999999999, 3.0000000000001}, {0.999, 1.001}};
  std::mt19937 gen(73);
  for (const Op &o : ops)
    for (const auto &bx : boxes)
      for (const auto &by : boxes) {
        // One-variable operators ignore the second box, so they run only with the first one. The
        // comparison is by address, which relies on by being a reference into the vector.
        if (o.nVars == 1 && &by != &boxes[0]) continue;
        SCOPED_TRACE(testing::Message() << "x in [" << bx.first << ", " << bx.second << "], y in ["
                                        << by.first << ", " << by.second << "]");
        std::vector<double> lo{bx.first, by.first}, up{bx.second, by.second};
        lo.resize(o.nVars);
        up.resize(o.nVars);
        check(o.name, o.code, o.nVars, numbers, lo, up, gen);
        // Without this, the loops would continue after a failed ASSERT in check and repeat similar
        // failures across the table.
        if (HasFatalFailure()) return;
      }
}

}  // namespace
