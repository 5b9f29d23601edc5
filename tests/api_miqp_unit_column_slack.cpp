// A convex MIQP whose one row -2 x1 + x4 - x5 - s = 1 has an integral integer part and
// right-hand side and unit coefficients on its continuous columns.  Under a linear
// objective such a column would be integral at an optimal vertex; under a quadratic
// objective the optimum lies inside a face, here with s = 8/13.  The search once took
// the slack column s (no quadratic terms of its own) for an implied integer, rounded
// its reduced-cost bound down to 0 and proved a worse point "optimal" (16.5749 or
// 16.6154 instead of 215/13).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct UnitRowMiqp {
  const char *name;
  int sense;
  int preLevel;  // KX_IPARAM_MIP_PRELEVEL, -1 for the default
};

constexpr int kCols = 6;  // x1, x2, x3 integer; x4, x5, s continuous
const double kCost[kCols] = {-6, 3, -3, 8, 2, 0};
const double kLower[kCols] = {-1, -1, 1, 0, 1, 0};
const double kUpper[kCols] = {1, 0, 3, 4, 1e30, 3};
const double kRow[kCols] = {-2, 0, 0, 1, -1, -1};  // = 1
// Objective terms (i, j, q): q x_i x_j for i != j, q x_i^2 / 2 for i == j; positive
// semidefinite.
const std::vector<kxtest::QuadTerm> kTerms = {
    {-1, 0, 0, 12}, {-1, 0, 1, 4},  {-1, 0, 2, 4},  {-1, 0, 3, 8},  {-1, 0, 4, -6},
    {-1, 1, 1, 14}, {-1, 1, 3, 4},  {-1, 1, 4, -5}, {-1, 2, 2, 6},  {-1, 2, 3, -2},
    {-1, 2, 4, -1}, {-1, 3, 3, 13}, {-1, 3, 4, -4}, {-1, 4, 4, 6}};

double objective(const std::vector<double> &x) {
  double f = 0.0;
  for (int j = 0; j < kCols; ++j) f += kCost[j] * x[j];
  for (const kxtest::QuadTerm &t : kTerms)
    f += t.i == t.j ? 0.5 * t.q * x[t.i] * x[t.i] : t.q * x[t.i] * x[t.j];
  return f;
}

TEST(ApiMiqpUnitColumnSlack, ContinuousColumnsOfAUnitRowKeepFractionalOptima) {
  // Optimum by enumerating the 2 * 2 * 3 integer points and minimising the convex QP in
  // the continuous columns at each: x = (-1, 0, 2, 8/13, 1, 8/13), value 215/13.
  const double best = 215.0 / 13.0;
  const std::vector<UnitRowMiqp> cases = {{"minimised, presolve off", KX_MIN, 0},
                                          {"minimised, presolve default", KX_MIN, -1},
                                          {"maximised negation, presolve off", KX_MAX, 0}};
  for (const UnitRowMiqp &p : cases) {
    SCOPED_TRACE(p.name);
    const double s = p.sense == KX_MAX ? -1.0 : 1.0;
    kxtest::DenseLp lp;
    lp.sense = p.sense;
    for (int j = 0; j < kCols; ++j) {
      lp.c.push_back(s * kCost[j]);
      lp.l.push_back(kLower[j]);
      lp.u.push_back(kUpper[j]);
    }
    lp.types = "E";
    lp.b = {1};
    lp.a = {std::vector<double>(kRow, kRow + kCols)};
    std::vector<kxtest::QuadTerm> terms = kTerms;
    for (kxtest::QuadTerm &t : terms) t.q *= s;
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(kxtest::load_quad_terms(em.model, terms), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IIICCC"), 0);
    if (p.preLevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, p.preLevel), 0);
    }
    int status = -1;
    EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    std::vector<double> x(kCols, 0.0);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_NEAR(s * obj, best, 1e-6);
    EXPECT_NEAR(objective(x), s * obj, 1e-6);
    double act = 0.0;
    for (int j = 0; j < kCols; ++j) {
      act += kRow[j] * x[j];
      EXPECT_GE(x[j], kLower[j] - 1e-7) << "column " << j;
      EXPECT_LE(x[j], kUpper[j] + 1e-7) << "column " << j;
      if (j < 3) {
        EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << "column " << j;
      }
    }
    EXPECT_NEAR(act, 1.0, 1e-6);
    EXPECT_NEAR(x[5], 8.0 / 13.0, 1e-5);
    double bound = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(s * bound, best, 1e-6 * (1.0 + best));
  }
}

}  // namespace
