// Integer columns without a lower or upper bound in a model whose relaxation has a
// zero-cost direction along which the integers grow without limit.  The search keeps
// integer bounds as 32-bit integers, whose extreme values stand for "no bound"; when
// the weaker bound of two branches was such an extreme value, the search once made it
// a finite bound of the relaxation, held a column at -2^31 and reported a point whose
// integer columns were fractional (2147483669.4) as feasible.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kRows = 6, kCols = 10;

// max 2x0 - 3x1 + 4x2 + 4x3 - x4 - x5 + 2x6 - x7 + x8 + 3x9; x9 continuous, x1 binary,
// x5 semicontinuous integer (0 or 1..5), the rest integer.  The direction
// (x0, x3, x6) += t (1, -1, 1) keeps every row and the objective.
const double kCost[kCols] = {2, -3, 4, 4, -1, -1, 2, -1, 1, 3};
const double kLower[kCols] = {0, 0, 0, -kInf, -6, 0, -6, 0, -6, 0};
const double kUpper[kCols] = {kInf, 1, kInf, 7, 7, 5, kInf, 5, 7, kInf};
const char kTypes[] = "IBIIIIIIIC";
const char kRowTypes[] = "EGLLGE";
const double kRhs[kRows] = {16, 2, 27, 3, -71, -5};
const double kA[kRows][kCols] = {
    {0, -2, 5, 0, 3, -3, 0, 0, 0, 5},   {0, 0, 0, 0, -1, 5, 0, 0, -5, 0},
    {0, 4, 0, 0, -1, 4, -4, 0, -1, 2},  {0, 0, 0, 0, 0, 0, 0, -5, 0, 0},
    {-5, 0, 1, -5, -3, 2, 0, -5, 0, 2}, {0, -4, 2, 3, 3, 0, 3, 0, -4, 2}};

int load(KXmodel m) {
  std::vector<int> starts, rows;
  std::vector<double> vals;
  for (int j = 0; j < kCols; ++j) {
    starts.push_back(static_cast<int>(rows.size()));
    for (int i = 0; i < kRows; ++i)
      if (kA[i][j] != 0) {
        rows.push_back(i);
        vals.push_back(kA[i][j]);
      }
  }
  starts.push_back(static_cast<int>(rows.size()));
  int rc = KXloadLPData(m, kRows, kCols, KX_MAX, 0.0, kCost, kRhs, kRowTypes,
                        static_cast<int>(rows.size()), starts.data(), nullptr, vals.data(),
                        rows.data(), kLower, kUpper);
  if (rc == 0) rc = KXloadVarType(m, kTypes);
  const int sc = 5;
  const double scLower = 1.0, scUpper = 5.0;
  if (rc == 0) rc = KXloadSemiContData(m, 1, &sc, &scLower, &scUpper);
  return rc;
}

}  // namespace

// Whatever the search finds within its iteration limit, a reported point must be a point
// of the model: integral integer columns, rows and bounds kept, the objective c.x.
TEST(MipFarIntegerBounds, ReportedPointKeepsItsIntegersIntegral) {
  for (double limit : {5e4, 1.5e5}) {
    SCOPED_TRACE("iteration limit " + std::to_string(limit));
    EnvModel em;
    ASSERT_EQ(load(em.model), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 0), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ITRLIM, limit), 0);
    int status = -1;
    // The search does not end by itself (the direction above has no end); the
    // iteration limit ends it.
    (void)KXsolveMIP(em.model, &status);
    std::vector<double> x(kCols);
    double obj = 0.0;
    if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_FEASIBLE) {
      // Without an incumbent there is no point to hand out either.
      EXPECT_NE(KXgetMIPSolution(em.model, &obj, x.data()), 0) << "status " << status;
      continue;
    }
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    double cx = 0.0;
    for (int j = 0; j < kCols; ++j) {
      cx += kCost[j] * x[j];
      EXPECT_GE(x[j], kLower[j] - 1e-6) << "column " << j;
      EXPECT_LE(x[j], kUpper[j] + 1e-6) << "column " << j;
      if (kTypes[j] != 'C') {
        EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << "column " << j;
      }
    }
    EXPECT_TRUE(x[5] == 0.0 || x[5] >= 1.0 - 1e-6) << x[5];
    EXPECT_NEAR(obj, cx, 1e-6 * (1.0 + std::fabs(cx)));
    for (int i = 0; i < kRows; ++i) {
      double ax = 0.0;
      for (int j = 0; j < kCols; ++j) ax += kA[i][j] * x[j];
      const double tol = 1e-6 * (1.0 + std::fabs(kRhs[i]));
      if (kRowTypes[i] == 'E') {
        EXPECT_NEAR(ax, kRhs[i], tol) << "row " << i;
      } else if (kRowTypes[i] == 'L') {
        EXPECT_LE(ax, kRhs[i] + tol) << "row " << i;
      } else {
        EXPECT_GE(ax, kRhs[i] - tol) << "row " << i;
      }
    }
  }
}
