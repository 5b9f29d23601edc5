// The distribution, normal and queueing operators' special cases through
// KXexecuteInstruct: known values and partials, domain faults that stop the evaluation
// and faults that are only counted, integer operands beyond the 32-bit range, constant
// folding in the symbolic pass, and reverse work after a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kavor.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::num;
using evaltest::op;
using evaltest::var;
using evaltest::Words;
using Point = std::vector<double>;

constexpr int kVars = 5;
constexpr int kFault = 11;  // the evaluation's domain-fault status

Words apply(int code, int n) {
  Words w;
  for (int k = 0; k < n; ++k) w = cat({w, var(k)});
  return cat({w, op(code)});
}

class DistCases : public evaltest::EvalModel {
 protected:
  void fresh(const std::vector<Words> &rows, const std::vector<double> &numbers = {}) {
    ASSERT_NO_FATAL_FAILURE(fresh_model());
    ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, kVars, numbers, -1e10, 1e10), 0);
  }
  double partial(int row, const Point &x, int j, int *rc = nullptr) {
    return forward_partial(1, row, x, j, rc);
  }
};

TEST_F(DistCases, KnownValuesAndPartials) {
  struct Case {
    int code, n;
    Point x;
    double value;
    std::vector<double> partials;  // by the first operands; empty: not checked
    double tol;
  };
  const double ln2 = std::log(2.0), q = std::sqrt(ln2), z975 = 1.959963984540054;
  const std::vector<Case> cases{
      {EP_PBN, 3, {10, 0.5, 5}, 0.623046875, {}, 1e-12},
      {EP_BNDENS, 3, {10, 0.5, 5}, 0.24609375, {}, 1e-12},
      {EP_NORMPDF, 3, {1, 0, 2}, 0.3520653267642995, {}, 1e-12},
      {EP_NRMDENS, 3, {0, 2, 1}, 0.17603266338214976, {}, 1e-12},
      {EP_NORMCDF, 3, {0, 0, 2}, 0.25, {}, 1e-15},
      {EP_NORMCDF, 3, {1, 0, 0.5}, 0.9772498680518208 / 0.5, {}, 1e-9},
      {EP_NRM, 3, {0, 2, 0}, 0.5, {}, 1e-15},
      {EP_PWBINV,
       3,
       {1, 2, 0.5},
       q,
       {q, -q * std::log(ln2) / 4, 1 / (2 * q * std::exp(-q * q))},
       1e-6},
      {EP_TRIAN, 4, {0, 1, 2, 1}, 0.5, {}, 1e-15},
      {EP_TRIADENS, 4, {0, 1, 2, 1}, 1.0, {}, 1e-15},
      {EP_TRIAINV, 4, {0.5, 0, 1, 2}, 1.0, {}, 1e-12},
      {EP_TRIANINV, 4, {0, 1, 2, 0.5}, 1.0, {}, 1e-12},
      {EP_HGDENS, 4, {10, 5, 3, 1}, 5.0 / 12.0, {}, 1e-9},
      {EP_HGDENS, 4, {10, 3, 5, 1}, 5.0 / 12.0, {}, 1e-9},
      {EP_GEDENS, 2, {0.5, 3}, 0.0625, {-0.25, -0.03125}, 1e-5},
      {EP_PGE, 2, {0.5, 2.7}, 0.875, {3.7 * std::pow(0.5, 2.7), 0.0625}, 1e-12},
      {EP_PTD, 2, {2, 0}, 0.5, {}, 1e-10},
      {EP_EXPOINV, 2, {0.5, 2}, 2 * ln2, {}, 1e-9},
      {EP_PPS, 2, {2, 1}, 3 * std::exp(-2.0), {}, 1e-12},
      {EP_PSDENS, 2, {2, 1.7}, 2 * std::exp(-2.0), {}, 1e-12},
      {EP_FPA, 2, {0.1, 2}, (1 - std::pow(1.1, -2)) / 0.1, {}, 1e-14},
      {EP_FPA, 2, {0, 5}, 5.0, {1e30, 0}, 0},
      {EP_FPL, 2, {0.1, 2}, 0.8264462809917354, {}, 1e-15},
      {EP_FPL, 2, {0, 3}, 1.0, {1e30, 1e30}, 0},
      {EP_PSN, 1, {0}, 0.5, {0.3989422804014327}, 1e-15},
      {EP_PSL, 1, {0}, 0.3989422804014327, {-0.5}, 1e-15},
      {EP_NORMDENS,
       1,
       {10},
       0.3989422804014327 * std::exp(-50.0),
       {-8 * 0.3989422804014327 * std::exp(-50.0)},
       1e-12},
      {EP_NORMSINV,
       1,
       {0.975},
       z975,
       {1 / (0.3989422804014327 * std::exp(-z975 * z975 / 2))},
       1e-6},
      {EP_NORMSINV, 1, {0}, -1e30, {}, 0},
      {EP_LNPSNX, 1, {0}, std::log(0.5), {0.7978845608028654}, 1e-15},
      {EP_LNCPSN, 1, {0}, std::log(0.5), {-0.7978845608028654}, 1e-15},
      // A probability below the band: the quantile at 1e-10, no fault.
      {EP_PCXINV, 2, {3, 0}, 0.0, {}, -1},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) rows.push_back(apply(c.code, c.n));
  fresh(rows);
  for (size_t r = 0; r < cases.size(); ++r) {
    const Case &c = cases[r];
    SCOPED_TRACE(testing::Message() << "row " << r << " code " << c.code);
    Point x(kVars, 0.0);
    for (size_t k = 0; k < c.x.size(); ++k) x[k] = c.x[k];
    int rc = -1;
    const double v = value(1, static_cast<int>(r), x, &rc);
    EXPECT_EQ(rc, 0);
    if (c.tol >= 0) {
      EXPECT_NEAR(v, c.value, c.tol * (1 + std::fabs(c.value)));
    }
    for (size_t j = 0; j < c.partials.size(); ++j)
      EXPECT_NEAR(partial(static_cast<int>(r), x, static_cast<int>(j)), c.partials[j],
                  1e-5 * (1 + std::fabs(c.partials[j])))
          << j;
    if (c.code == EP_PCXINV) {
      double lib = 0.0;
      ASSERT_EQ(KXcalcCdfInverseChiSquare(1e-10, 3, &lib), 0);
      EXPECT_EQ(v, lib);
    }
  }
  // The count partial of the Poisson distribution function is the mass of the next
  // count.
  EXPECT_NEAR(partial(18, {2, 1, 0, 0, 0}, 1), 2 * std::exp(-2.0), 1e-12);
}

TEST_F(DistCases, FaultsStopOrCountAndTheEvaluationGoesOn) {
  // Each row multiplies the operator's result by x4 = 2: a fault that stops the
  // evaluation delivers 1e30, one that is only counted lets the product be formed.
  struct Case {
    int code, n;
    Point x;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {EP_NRM, 3, {0, -1, 0}, 1e30},          // sd -1: the call fails, evaluation stops
      {EP_PTD, 2, {0, 0.5}, 1e30},            // no degrees of freedom
      {EP_PPSINV, 2, {0.005, 0.5}, 1e30},     // mean below the quantile's range
      {EP_EXPOINV, 2, {0.5, 0}, 1e30},        // mean 0, no call made
      {EP_TRIAN, 4, {0, 3, 2, 1}, 1e30},      // mode above high
      {EP_TRIAINV, 4, {1.5, 0, 1, 2}, 1e30},  // probability above 1
      {EP_PHG, 4, {10, 5, 3, 4}, 1e30},       // point outside the support
      {EP_PBN, 3, {3e9, 0.5, 5}, 1e30},       // trials beyond the 32-bit range
      {EP_PBN, 3, {nan, 0.5, 5}, 1e30},       // NaN trials
      {EP_PGA, 3, {1, 2, 0}, 1e30},           // a point at 0
      {EP_NORMSINV, 1, {1.2}, 2e30},          // counted fault: goes on
      {EP_PFS, 3, {2, 0.5, 5}, 2e30},         // counted fault: goes on
      {EP_FPA, 2, {-1, 2}, 2e30},             // negative operand: counted
      {EP_PPL, 2, {2, -1}, 2e30},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) rows.push_back(cat({apply(c.code, c.n), var(4), op(EP_MULTIPLY)}));
  fresh(rows);
  for (size_t r = 0; r < cases.size(); ++r) {
    const Case &c = cases[r];
    SCOPED_TRACE(testing::Message() << "row " << r << " code " << c.code);
    Point x(kVars, 0.0);
    for (size_t k = 0; k < c.x.size(); ++k) x[k] = c.x[k];
    x[4] = 2.0;
    int rc = -1;
    EXPECT_EQ(value(1, static_cast<int>(r), x, &rc), c.value);
    EXPECT_EQ(rc, kFault);
    // Forward and reverse work report the same fault.
    EXPECT_EQ((partial(static_cast<int>(r), x, 0, &rc), rc), kFault);
    std::vector<double> g(kVars, 0.0);
    EXPECT_EQ(KXexecuteInstruct(model, -2, 1, static_cast<int>(r), 0, 0, 0, x.data(), nullptr,
                                nullptr, nullptr, g.data(), nullptr, nullptr),
              kFault);
  }
}

TEST_F(DistCases, TruncatedOperandsAndTheirUnitDifferences) {
  fresh({apply(EP_PBN, 3), apply(EP_PHG, 4)});
  // x = -0.5 truncates to 0 for the value; the unit difference needs the count -1.
  int rc = -1;
  double lib = 0.0;
  ASSERT_EQ(KXcalcCdfBinomial(0, 10, 0.5, &lib), 0);
  EXPECT_EQ(value(1, 0, {10, 0.5, -0.5, 0, 0}, &rc), lib);
  EXPECT_EQ(rc, 0);
  partial(0, {10, 0.5, -0.5, 0, 0}, 0, &rc);
  EXPECT_EQ(rc, kFault);
  // 5.7 evaluates at 5; the partial in x is F(6) - F(5).
  double f5 = 0.0, f6 = 0.0;
  ASSERT_EQ(KXcalcCdfBinomial(5, 10, 0.5, &f5), 0);
  ASSERT_EQ(KXcalcCdfBinomial(6, 10, 0.5, &f6), 0);
  EXPECT_EQ(value(1, 0, {10, 0.5, 5.7, 0, 0}), f5);
  EXPECT_NEAR(partial(0, {10, 0.5, 5.7, 0, 0}, 2), f6 - f5, 1e-15);
  // The hypergeometric operator at (10.9, 5, 3, 1.7) evaluates at (10, 5, 3, 1).
  double h1 = 0.0, h2 = 0.0;
  ASSERT_EQ(KXcalcCdfHyperGeometric(1, 10, 3, 5, &h1), 0);
  ASSERT_EQ(KXcalcCdfHyperGeometric(2, 10, 3, 5, &h2), 0);
  EXPECT_EQ(value(1, 1, {10.9, 5, 3, 1.7, 0}), h1);
  EXPECT_NEAR(partial(1, {10.9, 5, 3, 1.7, 0}, 3), h2 - h1, 1e-15);
}

TEST_F(DistCases, IntegerQuantilesTakeTheReciprocalCdfStep) {
  fresh({apply(EP_PBNINV, 3), apply(EP_PPSINV, 2), apply(EP_PHGINV, 4)});
  int k = -1;
  double lo = 0.0, hi = 0.0;
  ASSERT_EQ(KXcalcCdfInverseBinomial(0.6, 10, 0.5, &k), 0);
  ASSERT_EQ(KXcalcCdfBinomial(k, 10, 0.5, &lo), 0);
  ASSERT_EQ(KXcalcCdfBinomial(k + 1, 10, 0.5, &hi), 0);
  EXPECT_EQ(value(1, 0, {10, 0.5, 0.6, 0, 0}), k);
  EXPECT_NEAR(partial(0, {10, 0.5, 0.6, 0, 0}, 2), 1 / (hi - lo), 1e-12);
  ASSERT_EQ(KXcalcCdfInversePoisson(0.6, 3, &k), 0);
  ASSERT_EQ(KXcalcCdfPoisson(k, 3, &lo), 0);
  ASSERT_EQ(KXcalcCdfPoisson(k + 1, 3, &hi), 0);
  EXPECT_EQ(value(1, 1, {3, 0.6, 0, 0, 0}), k);
  EXPECT_NEAR(partial(1, {3, 0.6, 0, 0, 0}, 1), 1 / (hi - lo), 1e-12);
  ASSERT_EQ(KXcalcCdfInverseHyperGeometric(0.6, 10, 3, 5, &k), 0);
  ASSERT_EQ(KXcalcCdfHyperGeometric(k, 10, 3, 5, &lo), 0);
  ASSERT_EQ(KXcalcCdfHyperGeometric(k + 1, 10, 3, 5, &hi), 0);
  EXPECT_EQ(value(1, 2, {10, 5, 3, 0.6, 0}), k);
  EXPECT_NEAR(partial(2, {10, 5, 3, 0.6, 0}, 3), 1 / (hi - lo), 1e-12);
}

TEST_F(DistCases, ConstantOperandsFoldInTheSymbolicPass) {
  // Laplace of three constants folds to a number: the row's value is the constant
  // plus x0.
  const std::vector<double> numbers{0.0, 1.0, 0.5, 0.0};
  fresh({cat({num(0), num(1), num(2), op(EP_PLA), var(0), op(EP_PLUS)})}, numbers);
  double lib = 0.0;
  ASSERT_EQ(KXcalcCdfLaplace(0.5, 0.0, 1.0, &lib), 0);
  EXPECT_NEAR(value(1, 0, {0.25, 0, 0, 0, 0}), lib + 0.25, 1e-15);
  // A failing constant call fails the load's symbolic pass.
  ASSERT_NO_FATAL_FAILURE(fresh_model());
  EXPECT_NE(load(cat({var(0), var(1), op(EP_MULTIPLY)}),
                 {cat({num(3), num(2), op(EP_TDENS), var(0), op(EP_PLUS)})}, kVars, numbers),
            0);
  // A constant normal function folds too (the standard normal distribution at 0).
  ASSERT_NO_FATAL_FAILURE(fresh_model());
  ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}),
                 {cat({var(0), num(0), op(EP_PSN), op(EP_PLUS)})}, kVars, numbers),
            0);
  EXPECT_NEAR(value(1, 0, {1, 0, 0, 0, 0}), 1.5, 1e-15);
}

}  // namespace

namespace {

// A zero standard deviation leaves the normal operators without finite partials: the
// forward slope in a variable that moves one of the operands is a domain fault (status
// 11), never a NaN with status 0, and an operand that does not move adds nothing.
TEST_F(DistCases, ForwardSlopesWithoutFinitePartialsAreFaults) {
  struct Case {
    int code;
    Point x;
  };
  const std::vector<Case> cases{
      {EP_NORMPDF, {10, 0.5, 0, 0, 0}},    {EP_NORMCDF, {-0.23, -4.88, -1e-300, 0, 0}},
      {EP_NRMDENS, {-3.19, 0, 2.44, 0, 0}}, {EP_NRM, {0.08, 0, -4.8, 0, 0}},
      {EP_PWBINV, {0, 3, 1, 0, 0}},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) rows.push_back(apply(c.code, 3));
  // The same normal density with a constant zero deviation: only x0 and x1 move it.
  rows.push_back(cat({var(0), var(1), num(0), op(EP_NORMPDF)}));
  fresh(rows, {0.0});
  for (size_t r = 0; r <= cases.size(); ++r) {
    const Point x = r < cases.size() ? cases[r].x : Point{10, 0.5, 0, 0, 0};
    for (int j = 0; j < 4; ++j) {
      SCOPED_TRACE(testing::Message() << "row " << r << " by x" << j);
      int rc = -1;
      const double d = partial(static_cast<int>(r), x, j, &rc);
      EXPECT_FALSE(std::isnan(d));
      if (rc == 0) EXPECT_TRUE(std::isfinite(d));
      else EXPECT_EQ(rc, kFault);
    }
  }
  // A variable that enters no operand has slope 0 with status 0.
  int rc = -1;
  EXPECT_EQ(partial(static_cast<int>(cases.size()), {10, 0.5, 0, 0, 0}, 3, &rc), 0.0);
  EXPECT_EQ(rc, 0);
}

}  // namespace
