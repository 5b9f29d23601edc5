// Special, financial and normal operators at the edges of their formulas, where a
// division by zero or a pole leaves no number: KXcomputeFunction and the evaluator must
// either give the value's limit or report the error, never NaN or inf with success.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::num;
using evaltest::op;
using evaltest::var;
using evaltest::Words;

TEST(OperatorEdges, ComputeFunctionGivesTheLimitOrAnError) {
  struct Case {
    const char *what;
    int code;
    std::vector<double> x;
    int rc;
    double out;  // the value, or the failing position for 2025
  };
  const int input = KXERR_ERROR_IN_INPUT, failed = KXERR_NUMERICAL_INSTABILITY;
  const std::vector<Case> cases{
      // x1 exp(-x0 / x1) is 0 at x1 = 0, as in the evaluator's operator.
      {"xexpnax 0,0", EP_XEXPNAX, {0, 0}, 0, 0.0},
      {"xexpnax -1,0", EP_XEXPNAX, {-1, 0}, 0, 0.0},
      {"xexpnax 1,-0", EP_XEXPNAX, {1, -0.0}, 0, 0.0},
      // No load and no sources: the mean A N / (A + N) tends to 0.
      {"pfs 0,1,0", EP_PFS, {0, 1, 0}, 0, 0.0},
      {"pfs 0,2.5,0", EP_PFS, {0, 2.5, 0}, 0, 0.0},
      {"pfs 1e-12,1,1e-12", EP_PFS, {1e-12, 1, 1e-12}, 0, 5e-13},
      // A deviation of -0 is the point mass at the mean, as +0.
      {"normcdf below, sd -0", EP_NORMCDF, {0, 1, -0.0}, 0, 0.0},
      {"normcdf above, sd -0", EP_NORMCDF, {2, 1, -0.0}, 0, 1.0},
      // Rate -1 is the pole of the discount factors; no cash flow, no factor.
      {"npv rate -1", EP_NPV, {2, -1, 5}, input, 1.0},
      {"npv rate -1, zero flow", EP_NPV, {3, -1, 0, 1}, input, 1.0},
      {"npv rate -1, no flows", EP_NPV, {1, -1}, 0, 0.0},
      {"npv rate below -1", EP_NPV, {3, -2, 1, 1}, 0, 0.0},
      // Next to the pole the present value leaves the double range.
      {"npv rate next to -1", EP_NPV, {2, -1 + 1e-15, 1e300}, failed, HUGE_VAL},
      // ln Gamma of large arguments (mpmath), and the largest double with an error where
      // it leaves the double range.
      {"lgm 1e32", EP_LGM, {1e32}, 0, 7.2682722975809465843e33},
      {"lgm 1e300", EP_LGM, {1e300}, 0, 6.8977552789821374147e302},
      {"lgm 1e306", EP_LGM, {1e306}, failed, 1.7976931348623157e308},
      {"lgm inf", EP_LGM, {HUGE_VAL}, failed, 1.7976931348623157e308},
      // The annuity factor at small rates tends to the number of periods (mpmath).
      {"fpa 1e-17,5", EP_FPA, {1e-17, 5}, 0, 4.99999999999999985},
      {"fpa 1e-12,5", EP_FPA, {1e-12, 5}, 0, 4.999999999985},
      {"fpa 1e-9,30", EP_FPA, {1e-9, 30}, 0, 29.99999953500000496},
      {"fpa inf,0", EP_FPA, {HUGE_VAL, 0}, 0, 0.0},
      {"fpa 5e-324,2.5", EP_FPA, {5e-324, 2.5}, 0, 2.5},
      // The standard normal linear loss in its upper tail, about phi(x) / x^2 (mpmath);
      // the difference of two terms near phi(x) keeps about 1e-10 there.
      {"psl 2", EP_PSL, {2}, 0, 0.00849070261682963755},
      {"psl 7", EP_PSL, {7}, 0, 1.7603260116374831218e-13},
      {"psl 10", EP_PSL, {10}, 0, 7.4745602545893280366e-25},
      {"psl 20", EP_PSL, {20}, 0, 1.3700124947295799431e-90},
      {"psl 30", EP_PSL, {30}, 0, 1.6319567340914011894e-199},
      // Many sources, load = servers: the corner sums start far below their mode and
      // grow past the double range; exact state sums (mpmath) give the mean.
      {"pfs 2.5,2.5,32700", EP_PFS, {2.5, 2.5, 32700}, 0, 3273.0005426207489},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> x = c.x;
    x.resize(8, 0.0);
    double out = -7.0;
    EXPECT_EQ(KXcomputeFunction(c.code, x.data(), &out), c.rc);
    if (std::isinf(c.out)) {
      EXPECT_EQ(out, c.out);
    } else {
      EXPECT_NEAR(out, c.out, (c.code == EP_PSL ? 1e-9 : c.code == EP_PFS ? 1e-12 : 1e-14) * std::fabs(c.out)) << out;
    }
  }
}

// The evaluator's operators with the same operands, one row each over x0, x1, x2.
class OperatorEdgesEval : public evaltest::EvalModel {};

TEST_F(OperatorEdgesEval, EvaluatorGivesTheLimitOrAFault) {
  constexpr int kFault = 11;  // the evaluation's domain-fault status
  struct Case {
    const char *what;
    int code, n;
    std::vector<double> x;
    int rc;
    double value;  // checked when rc is 0
  };
  const std::vector<Case> cases{
      // The standard normal density of (x - mean) / sd: 0 / 0 at the mean.
      {"normpdf at the mean, sd 0", EP_NORMPDF, 3, {0.5, 0.5, 0}, kFault, 0},
      {"normpdf off the mean, sd 0", EP_NORMPDF, 3, {1, 0.5, 0}, 0, 0.0},
      // The distribution function over sd: 1 / 0 above the mean, 0 / 0 below.
      {"normcdf above, sd 0", EP_NORMCDF, 3, {1, 0.5, 0}, kFault, 0},
      {"normcdf below, sd 0", EP_NORMCDF, 3, {0, 0.5, 0}, kFault, 0},
      {"normcdf at the mean, sd 0", EP_NORMCDF, 3, {0.5, 0.5, 0}, kFault, 0},
      {"pfs 0,1,0", EP_PFS, 3, {0, 1, 0}, 0, 0.0},
      {"pfs 0,2.5,0", EP_PFS, 3, {0, 2.5, 0}, 0, 0.0},
      {"xexpnax -1,0", EP_XEXPNAX, 2, {-1, 0}, 0, 0.0},
      {"lgm 1e32", EP_LGM, 1, {1e32}, 0, 7.2682722975809465843e33},
      {"fpa 1e-12,5", EP_FPA, 2, {1e-12, 5}, 0, 4.999999999985},
      {"psl 10", EP_PSL, 1, {10}, 0, 7.4745602545893280366e-25},
      {"pfs 2.5,2.5,32700", EP_PFS, 3, {2.5, 2.5, 32700}, 0, 3273.0005426207489},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) {
    Words w;
    for (int k = 0; k < c.n; ++k) w = cat({w, var(k)});
    rows.push_back(cat({w, op(c.code)}));
  }
  ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, 3), 0);
  for (size_t r = 0; r < cases.size(); ++r) {
    const Case &c = cases[r];
    SCOPED_TRACE(c.what);
    std::vector<double> x = c.x;
    x.resize(3, 0.0);
    int rc = -1;
    const double v = value(1, static_cast<int>(r), x, &rc);
    EXPECT_EQ(rc, c.rc);
    if (c.rc == 0) {
      EXPECT_NEAR(v, c.value, 1e-12 * std::fabs(c.value));
    }
  }
  // The empty queue is 0 along both the load and the source axis: slopes 0 there.
  const std::vector<double> x{0, 1, 0};
  const int pfs = 5;
  for (int j = 0; j < 3; ++j) {
    int rc = -1;
    EXPECT_EQ(forward_partial(1, pfs, x, j, &rc), 0.0) << j;
    EXPECT_EQ(rc, 0) << j;
  }
  const std::vector<double> g = reverse(1, pfs, x, 3);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(g[j], 0.0) << j;
  // The slope of ln Gamma at 1e32 is digamma(1e32) (mpmath).
  int rc = -1;
  EXPECT_NEAR(forward_partial(1, 8, {1e32, 0, 0}, 0, &rc), 73.682722975809461942, 1e-12);
  EXPECT_EQ(rc, 0);
  // The annuity factor's slopes by the rate and by the periods at small rates (mpmath).
  struct Slope {
    std::vector<double> x;
    double byRate, byPeriods;
  };
  const std::vector<Slope> slopes{
      {{1e-17, 5, 0}, -14.9999999999999993, 0.999999999999999945},
      {{1e-9, 30, 0}, -464.99999008000012276, 0.99999996950000048033},
      {{1e-5, 30, 0}, -464.90081227488705714, 0.99969504802813101891},
      {{0.1, 2, 0}, -2.3290758827948910283, 0.78768743639937899866},
  };
  for (const Slope &s : slopes) {
    SCOPED_TRACE(s.x[0]);
    EXPECT_NEAR(forward_partial(1, 9, s.x, 0, &rc), s.byRate, 1e-9 * std::fabs(s.byRate));
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(forward_partial(1, 9, s.x, 1, &rc), s.byPeriods, 1e-12);
    const std::vector<double> g = reverse(1, 9, s.x, 3);
    EXPECT_NEAR(g[0], s.byRate, 1e-9 * std::fabs(s.byRate));
    EXPECT_NEAR(g[1], s.byPeriods, 1e-12);
  }
}

// NPV over many periods: the discount factor of the last cash flow underflows, the
// first ones do not.  NPV(1; 1, 0, ..., 0) with 1100 cash flows is 1 / 2.
TEST_F(OperatorEdgesEval, PresentValueOverManyPeriods) {
  constexpr int kFlows = 1100;
  Words w = cat({var(0), var(1)});
  for (int j = 1; j < kFlows; ++j) w = cat({w, num(0)});
  w = cat({w, op(EP_NPV, kFlows + 1)});
  // And NPV(r) without cash flows, 0 at every rate, the rate -1 too.
  const Words none = cat({var(0), op(EP_NPV, 1)});
  ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), {w, none}, 2, {0.0}), 0);
  const std::vector<double> x{1.0, 1.0};
  int rc = -1;
  EXPECT_EQ(value(1, 0, x, &rc), 0.5);
  EXPECT_EQ(rc, 0);
  // By the rate: -c1 / (1 + r)^2; by the first cash flow: 1 / (1 + r).
  EXPECT_EQ(forward_partial(1, 0, x, 0, &rc), -0.25);
  EXPECT_EQ(forward_partial(1, 0, x, 1, &rc), 0.5);
  const std::vector<double> g = reverse(1, 0, x, 2);
  EXPECT_EQ(g[0], -0.25);
  EXPECT_EQ(g[1], 0.5);
  // The direct evaluation agrees.
  std::vector<double> in(kFlows + 2, 0.0);
  in[0] = kFlows + 1;
  in[1] = 1.0;
  in[2] = 1.0;
  double out = -7.0;
  EXPECT_EQ(KXcomputeFunction(EP_NPV, in.data(), &out), 0);
  EXPECT_EQ(out, 0.5);
  EXPECT_EQ(value(1, 1, {-1.0, 0.0}, &rc), 0.0);
  EXPECT_EQ(rc, 0);
}

}  // namespace
