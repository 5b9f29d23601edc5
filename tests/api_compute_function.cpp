// KXcomputeFunction: one operator on the host's numbers.  The special, financial and
// queueing rows against their formulas, the distribution rows against the distribution
// functions they call, the operand checks with the failing position, and the statuses
// of unsupported codes, null outputs and failing computations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kavor.h"

namespace {

using Input = std::vector<double>;

// The operands arrive by value, so a row that rewrites them changes only this copy and the tables
// below stay intact. No length goes to KXcomputeFunction: the list must hold as many operands as
// the code reads, or as its leading count announces.
int compute(int code, Input x, double *out) { return KXcomputeFunction(code, x.data(), out); }

// Exact comparison is kept for results with no rounding to forgive, such as 7, 0.5 or a value
// picked from a list; the other rows get a tolerance.
TEST(ComputeFunction, SpecialFinancialAndQueueingRows) {
  double out = 0.0;
  // Present value of a single payment: 1.1^-2 = 1 / 1.21 = 0.826446.
  EXPECT_EQ(compute(EP_FPL, {0.1, 2}, &out), 0);
  EXPECT_DOUBLE_EQ(out, 0.8264462809917354);
  // At rate 0 the annuity formula would divide 0 by 0, so the row must give its limit, the number
  // of periods.
  EXPECT_EQ(compute(EP_FPA, {0, 7}, &out), 0);
  EXPECT_EQ(out, 7.0);
  EXPECT_EQ(compute(EP_FPA, {0.1, 2}, &out), 0);
  EXPECT_NEAR(out, (1 - std::pow(1.1, -2)) / 0.1, 1e-14);
  // The leading 3 counts the operands after it, the rate and two flows. The first flow is already
  // discounted by one period: 110 / 1.1 + 121 / 1.21 = 100 + 100.
  EXPECT_EQ(compute(EP_NPV, {3, 0.1, 110, 121}, &out), 0);
  EXPECT_NEAR(out, 200.0, 1e-12);
  // A count of 1 leaves the rate alone; the empty sum is 0 and not an error.
  EXPECT_EQ(compute(EP_NPV, {1, 0.1}, &out), 0);
  EXPECT_EQ(out, 0.0);
  // The 5 covers the level, two probabilities and two values. The cumulative sums are 0.3 and 1.0,
  // so level 0.5 passes the first and takes 20, while 0.2 below stops at 10.
  EXPECT_EQ(compute(EP_MULTINV, {5, 0.5, 0.3, 0.7, 10, 20}, &out), 0);
  EXPECT_EQ(out, 20.0);
  EXPECT_EQ(compute(EP_MULTINV, {5, 0.2, 0.3, 0.7, 10, 20}, &out), 0);
  EXPECT_EQ(out, 10.0);
  // A level of 0 takes the first value of the list.
  EXPECT_EQ(compute(EP_MULTINV, {5, 0.0, 0.3, 0.7, 10, 20}, &out), 0);
  EXPECT_EQ(out, 10.0);
  // Level 1.5 is above the total probability of 1, so no value is reached: the result is 1e30 with
  // status 0, not an input error.
  EXPECT_EQ(compute(EP_MULTINV, {5, 1.5, 0.3, 0.7, 10, 20}, &out), 0);
  EXPECT_EQ(out, 1e30);
  EXPECT_EQ(compute(EP_PSN, {0}, &out), 0);
  EXPECT_EQ(out, 0.5);
  // The linear loss of the standard normal at 0 equals its density there, 1 / sqrt(2 pi).
  EXPECT_EQ(compute(EP_PSL, {0}, &out), 0);
  EXPECT_NEAR(out, 0.3989422804014327, 1e-15);
  EXPECT_EQ(compute(EP_NORMDENS, {1}, &out), 0);
  EXPECT_NEAR(out, 0.3989422804014327 * std::exp(-0.5), 1e-15);
  EXPECT_EQ(compute(EP_NORMSINV, {0.975}, &out), 0);
  EXPECT_NEAR(out, 1.959963985, 1e-6);
  // The normal functions of a point, a mean and a deviation.
  EXPECT_EQ(compute(EP_NORMPDF, {1, 0, 2}, &out), 0);
  // The standardized point is (1 - 0) / 2 = 0.5, hence the exponent -0.5^2 / 2 = -0.125; the
  // density is then divided by the deviation.
  EXPECT_NEAR(out, 0.3989422804014327 * std::exp(-0.125) / 2, 1e-15);
  EXPECT_EQ(compute(EP_NORMCDF, {0, 0, 2}, &out), 0);
  EXPECT_EQ(out, 0.5);
  // A zero deviation off the mean: the step of a point mass at the mean.
  EXPECT_EQ(compute(EP_NORMCDF, {1, 0.5, 0}, &out), 0);
  EXPECT_EQ(out, 1.0);
  EXPECT_EQ(compute(EP_NORMCDF, {0, 0.5, 0}, &out), 0);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(compute(EP_LNPSNX, {0}, &out), 0);
  EXPECT_NEAR(out, std::log(0.5), 1e-15);
  EXPECT_EQ(compute(EP_LNCPSN, {0}, &out), 0);
  EXPECT_NEAR(out, std::log(0.5), 1e-15);
  EXPECT_EQ(compute(EP_XEXPNAX, {1, 2}, &out), 0);
  EXPECT_NEAR(out, 2 * std::exp(-0.5), 1e-15);
  EXPECT_EQ(compute(EP_ERF, {0.5}, &out), 0);
  EXPECT_NEAR(out, std::erf(0.5), 1e-15);
  EXPECT_EQ(compute(EP_LGM, {4}, &out), 0);
  EXPECT_NEAR(out, std::log(6.0), 1e-10);
  // Gamma has a pole at 0. The status reports the failure, yet the output is still written, with a
  // finite number.
  EXPECT_EQ(compute(EP_LGM, {0}, &out), KXERR_NUMERICAL_INSTABILITY);
  EXPECT_NEAR(out, 16.63555, 1e-5);
  // Erlang loss of load 2 on 2 servers: (2^2 / 2) / (1 + 2 + 2) = 0.4.
  EXPECT_EQ(compute(EP_PEL, {2, 2}, &out), 0);
  EXPECT_NEAR(out, 0.4, 1e-12);
  // A negative load counts as a failed computation, not as a refused operand, so no position is
  // expected in the output.
  EXPECT_EQ(compute(EP_PEL, {-1, 2}, &out), KXERR_NUMERICAL_INSTABILITY);
  // Poisson linear loss at level 0 is the mean.
  EXPECT_EQ(compute(EP_PPL, {3, 0}, &out), 0);
  EXPECT_NEAR(out, 3.0, 1e-9);
  // Finite source with more servers than sources: A / (A / N + 1).
  EXPECT_EQ(compute(EP_PFS, {2, 6, 5}, &out), 0);
  EXPECT_NEAR(out, 2.0 / (2.0 / 5.0 + 1.0), 1e-12);
  // The random step reads and rewrites its seed.
  double a = 0.0, b = 0.0;
  // Called directly because compute() would hide the rewritten seed in its copy. Only the fraction
  // matters: 12.75 is stored back as 0.75, and starting from 0.75 gives the same number.
  Input seed{12.75};
  EXPECT_EQ(KXcomputeFunction(EP_RAND, seed.data(), &a), 0);
  EXPECT_EQ(seed[0], 0.75);
  EXPECT_EQ(compute(EP_RAND, {0.75}, &b), 0);
  EXPECT_EQ(a, b);
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 1.0);
}

// Positions count from 0 in the row's own operand order and come back through the output, next to
// KXERR_ERROR_IN_INPUT.
TEST(ComputeFunction, ChecksReportTheFailingPosition) {
  struct Case {
    int code;
    Input x;
    double position;
  };
  // Some rows pin less obvious rules. MULTINV needs an odd count, a level plus pairs, so 4 and 6
  // fail at 0. NORMPDF refuses a zero deviation everywhere, NORMCDF only when the point is the
  // mean. With the mode above the upper end, TRIAN names the upper end and TRIAINV the mode, both
  // at position 2. EXPOINV {2, 0} names the 0, not the probability.
  const std::vector<Case> cases{
      {EP_PFS, {2, 0.5, 5}, 1},
      {EP_PFS, {-2, 0.5, -5}, 0},
      {EP_TRIAN, {3, 2, 1, 0}, 1},
      {EP_TRIAN, {0, 3, 2, 1}, 2},
      {EP_FPA, {0.1, -1}, 1},
      {EP_FPL, {-0.1, 1}, 0},
      {EP_NPV, {0, 0.1}, 0},
      {EP_MULTINV, {4, 0.5, 0.3, 0.7, 10}, 0},
      {EP_MULTINV, {6, 0.5, 0.3, 0.7, 10, 20, 1}, 0},
      {EP_NORMSINV, {1.2}, 0},
      {EP_NORMPDF, {0, 0, -1}, 2},
      {EP_NORMPDF, {1, 0.5, 0}, 2},
      {EP_NORMPDF, {0.5, 0.5, 0}, 2},
      {EP_NORMCDF, {0.5, 0.5, 0}, 2},
      {EP_PBT, {1, 1, 1}, 2},
      {EP_PGE, {0.5, -1}, 1},
      {EP_PHG, {10, 0, 3, 1}, 1},
      {EP_NRM, {0, -1, 0}, 1},
      {EP_NORMINV, {1.5, 0, 1}, 0},
      {EP_NORMINV, {0.5, 0, -1}, 2},
      {EP_PHGINV, {0.5, 10, 5, -1}, 3},
      {EP_TRIAINV, {0.5, 0, 3, 2}, 2},
      {EP_PFDINV, {0.5, 1, 5}, 1},
      {EP_EXPOINV, {2, 0}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // -7 cannot be a position, so a reported position 0 is told apart from an output that was
    // never written.
    double out = -7.0;
    EXPECT_EQ(compute(c.code, c.x, &out), KXERR_ERROR_IN_INPUT);
    EXPECT_EQ(out, c.position);
  }
  double out = -7.0;
  EXPECT_EQ(KXcomputeFunction(EP_PSN, nullptr, &out), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(out, 0.0);
  // Unsupported codes leave the output; a null output is refused for any code.
  out = -7.0;
  for (int code : {1001, EP_SIN, EP_LSQ, EP_BTDENS, EP_NRMINV, EP_TRIANINV, EP_EXPNINV, EP_UNIFMINV,
                   EP_MLTNMINV, 1034, 1167, 0, -5}) {
    EXPECT_EQ(compute(code, {0.5, 1, 2, 3}, &out), KXERR_FEATURE_NOT_YET_SUPPORTED) << code;
    EXPECT_EQ(out, -7.0);
  }
  // The null check comes before the lookup of the code: 1001 is unsupported, yet gives the null
  // pointer status here.
  for (int code : {EP_PSN, 1001, EP_PBN})
    EXPECT_EQ(compute(code, {0.5, 1, 2}, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  // EXPOINV leaves its probability to the distribution function.
  double lib = 0.0;
  // A probability of 2 is out of range. The expectation follows the library's own status, with a
  // nonzero one mapped to numerical instability.
  const int rc = KXcalcCdfInverseExponential(2, 1, &lib);
  EXPECT_EQ(compute(EP_EXPOINV, {2, 1}, &out), rc == 0 ? 0 : KXERR_NUMERICAL_INSTABILITY);
}

// Each distribution row gives what its distribution function gives at the same
// arguments, with the status mapped.
TEST(ComputeFunction, DistributionRowsCallTheDistributionFunctions) {
  struct Case {
    int code;
    Input x;
    // Makes the direct library call with the arguments in the library's order, which often differs
    // from the row's.
    std::function<int(double *)> call;
  };
  // Cumulative rows take the point last, while the library takes it first. TRIAN lists lower end,
  // mode, upper end, but the library wants the mode last. EXPN takes the mean and the library the
  // rate, so 2 becomes 0.5. Fractional points of discrete rows drop to the integer below: 1.7 to 1
  // for PHG, 2.7 to 2 for PGE.
  const std::vector<Case> cases{
      {EP_PPS, {2, 1}, [](double *o) { return KXcalcCdfPoisson(1, 2, o); }},
      {EP_PTD, {2, 0.5}, [](double *o) { return KXcalcCdfStudentsT(0.5, 2, o); }},
      {EP_PCX, {3, 2.5}, [](double *o) { return KXcalcCdfChiSquare(2.5, 3, o); }},
      {EP_PBN, {0.5, 10, 5}, [](double *o) { return KXcalcCdfBinomial(5, 10, 0.5, o); }},
      {EP_PFD, {3, 4, 1.5}, [](double *o) { return KXcalcCdfFDist(1.5, 3, 4, o); }},
      {EP_PHG, {10, 5, 3, 1.7}, [](double *o) { return KXcalcCdfHyperGeometric(1, 10, 5, 3, o); }},
      {EP_PBT, {2, 3, 0.4}, [](double *o) { return KXcalcCdfBeta(0.4, 2, 3, o); }},
      {EP_PCC, {1, 2, 0.5}, [](double *o) { return KXcalcCdfCauchy(0.5, 1, 2, o); }},
      {EP_EXPN, {2, 1}, [](double *o) { return KXcalcCdfExponential(1, 0.5, o); }},
      {EP_PGA, {2, 3, 4}, [](double *o) { return KXcalcCdfGamma(4, 2, 3, o); }},
      {EP_PGE, {0.3, 2.7}, [](double *o) { return KXcalcCdfGeometric(2, 0.3, o); }},
      {EP_PGU, {1, 2, 0.5}, [](double *o) { return KXcalcCdfGumbel(0.5, 1, 2, o); }},
      {EP_PLA, {1, 2, 0.5}, [](double *o) { return KXcalcCdfLaplace(0.5, 1, 2, o); }},
      {EP_PLG, {0.5, 3}, [](double *o) { return KXcalcCdfLogarithmic(3, 0.5, o); }},
      {EP_LGT, {1, 2, 0.5}, [](double *o) { return KXcalcCdfLogistic(0.5, 1, 2, o); }},
      {EP_LGNM, {0.5, 1, 2}, [](double *o) { return KXcalcCdfLogNormal(2, 0.5, 1, o); }},
      {EP_NGBN, {2, 0.4, 3}, [](double *o) { return KXcalcCdfNegativeBinomial(3, 2, 0.4, o); }},
      {EP_NRM, {0, 2, 1}, [](double *o) { return KXcalcCdfNormal(1, 0, 2, o); }},
      {EP_PPT, {1, 2, 3}, [](double *o) { return KXcalcCdfPareto(3, 1, 2, o); }},
      {EP_TRIAN, {0, 1, 2, 1}, [](double *o) { return KXcalcCdfTriangular(1, 0, 2, 1, o); }},
      {EP_UNIFM, {1, 3, 2.5}, [](double *o) { return KXcalcCdfUniform(2.5, 1, 3, o); }},
      {EP_PWB, {1, 2, 0.5}, [](double *o) { return KXcalcCdfWeibull(0.5, 1, 2, o); }},
      {EP_NORMINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseNormal(0.3, 1, 2, o); }},
      {EP_TRIAINV,
       {0.5, 0, 1, 2},
       [](double *o) { return KXcalcCdfInverseTriangular(0.5, 0, 2, 1, o); }},
      {EP_EXPOINV, {0.5, 2}, [](double *o) { return KXcalcCdfInverseExponential(0.5, 0.5, o); }},
      {EP_UNIFINV, {0.25, 1, 3}, [](double *o) { return KXcalcCdfInverseUniform(0.25, 1, 3, o); }},
      {EP_PBTINV, {0.3, 2, 3}, [](double *o) { return KXcalcCdfInverseBeta(0.3, 2, 3, o); }},
      {EP_PCCINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseCauchy(0.3, 1, 2, o); }},
      {EP_PCXINV, {0.3, 4}, [](double *o) { return KXcalcCdfInverseChiSquare(0.3, 4, o); }},
      {EP_PFDINV, {0.3, 3, 4}, [](double *o) { return KXcalcCdfInverseFDist(0.3, 3, 4, o); }},
      {EP_PGAINV, {0.3, 2, 3}, [](double *o) { return KXcalcCdfInverseGamma(0.3, 2, 3, o); }},
      {EP_PGUINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseGumbel(0.3, 1, 2, o); }},
      {EP_PLAINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseLaplace(0.3, 1, 2, o); }},
      {EP_LGTINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseLogistic(0.3, 1, 2, o); }},
      {EP_LGNMINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseLogNormal(0.3, 1, 2, o); }},
      {EP_PPTINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInversePareto(0.3, 1, 2, o); }},
      {EP_PTDINV, {0.3, 5}, [](double *o) { return KXcalcCdfInverseStudentsT(0.3, 5, o); }},
      {EP_PWBINV, {0.3, 1, 2}, [](double *o) { return KXcalcCdfInverseWeibull(0.3, 1, 2, o); }},
      // Integer quantiles come back as doubles.
      {EP_PBNINV,
       {0.5, 0.5, 10},
       [](double *o) {
         // The library writes an int here, so it needs its own variable before widening to the
         // double the row returns. The library also takes the trials before the success
         // probability, the reverse of the row.
         int k = 0;
         int r = KXcalcCdfInverseBinomial(0.5, 10, 0.5, &k);
         *o = k;
         return r;
       }},
      {EP_PGEINV,
       {0.7, 0.3},
       [](double *o) {
         int k = 0;
         int r = KXcalcCdfInverseGeometric(0.7, 0.3, &k);
         *o = k;
         return r;
       }},
      {EP_PHGINV,
       {0.5, 10, 5, 3},
       [](double *o) {
         // The cumulative probability at 1 is (10 + 50) / 120 = 0.5, exactly the requested level,
         // so rounding can decide the quantile. Comparing with the library's own answer keeps the
         // case independent of that.
         int k = 0;
         int r = KXcalcCdfInverseHyperGeometric(0.5, 10, 5, 3, &k);
         *o = k;
         return r;
       }},
      {EP_PLGINV,
       {0.7, 0.5},
       [](double *o) {
         int k = 0;
         int r = KXcalcCdfInverseLogarithmic(0.7, 0.5, &k);
         *o = k;
         return r;
       }},
      {EP_NGBNINV,
       {0.5, 2, 0.4},
       [](double *o) {
         int k = 0;
         int r = KXcalcCdfInverseNegativeBinomial(0.5, 2, 0.4, &k);
         *o = k;
         return r;
       }},
      {EP_PPSINV,
       {0.5, 3},
       [](double *o) {
         // Level 0.5 lies well between the cumulative values 0.423 at 2 and 0.647 at 3, so no tie
         // arises.
         int k = 0;
         int r = KXcalcCdfInversePoisson(0.5, 3, &k);
         *o = k;
         return r;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // The two start values differ, so the comparison below fails if neither call writes its
    // result.
    double out = -7.0, want = -9.0;
    const int rc = compute(c.code, c.x, &out);
    const int lib = c.call(&want);
    // A failing library call would leave nothing meaningful to compare with, so the test stops
    // here.
    ASSERT_EQ(lib, 0);
    EXPECT_EQ(rc, 0);
    // Equality is exact: the row has to pass the very same arguments, since even a last-digit
    // difference in a converted one could show.
    EXPECT_EQ(out, want);
  }
  double out = 0.0;
  // Known values: binomial 638/1024, triangular 0.5, exponential quantile 2 ln 2.
  EXPECT_EQ(compute(EP_PBN, {0.5, 10, 5}, &out), 0);
  // The table above only proves agreement; these constants also catch an error shared by both
  // sides. Here 1 + 10 + 45 + 120 + 210 + 252 = 638.
  EXPECT_NEAR(out, 0.623046875, 1e-12);
  EXPECT_EQ(compute(EP_TRIAN, {0, 1, 2, 1}, &out), 0);
  EXPECT_NEAR(out, 0.5, 1e-15);
  EXPECT_EQ(compute(EP_EXPOINV, {0.5, 2}, &out), 0);
  // With mean 2 the quantile is -2 ln(1 - 0.5).
  EXPECT_NEAR(out, 2 * std::log(2.0), 1e-9);
}

// Covers the status mapping: truncation passes through unchanged, and other library failures
// become numerical instability.
TEST(ComputeFunction, FailingAndTruncatingDistributionCalls) {
  double out = -7.0, want = -9.0;
  // A far tail is truncated: 2353 passes through with the limiting value.
  ASSERT_EQ(KXcalcCdfNormal(50, 0, 1, &want), KXERR_DISTRIBUTION_VALUE_TRUNCATED);
  EXPECT_EQ(compute(EP_NRM, {0, 1, 50}, &out), KXERR_DISTRIBUTION_VALUE_TRUNCATED);
  EXPECT_EQ(out, want);
  // A mean below the quantile's range fails: 2019, and the integer result is 0.
  out = -7.0;
  EXPECT_EQ(compute(EP_PPSINV, {0.5, 0.005}, &out), KXERR_NUMERICAL_INSTABILITY);
  // The start value of -7 must be overwritten even though the call failed.
  EXPECT_EQ(out, 0.0);
  // A degenerate triangle passes the checks; its quantile is the point.
  EXPECT_EQ(compute(EP_TRIAINV, {0.3, 4, 4, 4}, &out), 0);
  EXPECT_EQ(out, 4.0);
  // The Cauchy quantile at p = 1 truncates.
  want = -9.0;
  // The exact quantile at 1 is infinite. The expected status is derived from what the library
  // returns, so this checks the mapping and not which status the library picks.
  const int rc = KXcalcCdfInverseCauchy(1.0, 0, 1, &want);
  out = -7.0;
  EXPECT_EQ(compute(EP_PCCINV, {1.0, 0, 1}, &out), rc == 0 ? 0
                                                   : rc == KXERR_DISTRIBUTION_VALUE_TRUNCATED
                                                       ? rc
                                                       : KXERR_NUMERICAL_INSTABILITY);
}

}  // namespace
