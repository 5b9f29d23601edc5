// An IIS sub-problem whose MIP presolve substitutes a continuous column out of one
// equality into another and leaves an equality over integer columns with fractional
// coefficients and no integer point: -x0 - 0.5 x2 = 2.25.  The MIP solve decides it
// (presolve finds the row cannot be met), so the bound search of KXfindIIS goes on
// past it and the run ends with the IIS instead of stopping undecided.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

constexpr double kInf = 1e30;

// The working model of the largest-violation IIS norm in its feasibility form, at the
// bound test that frees x0 and the upper bound of x1: rows
//   r0: -4 x1 - 2 x2 - e0 + f0 = b,  r1: -2 x2 - e1 <= 6,  r2: -x0 + x1 - e2 + f2 = 0,
// with x0, x2 integer, x1 >= 2, the elastic columns e0, f0, e2, f2 held below the bound
// column t by four rows and t fixed at 0 (r1 is switched off: e1 is free).  With b = 9
// no integer point exists (x1 = x0, so -4 x0 - 2 x2 = 9); with b = 10, x0 = x1 = 2,
// x2 = -9 is one.
kxtest::DenseLp hard_form(double b) {
  kxtest::DenseLp lp;
  //          x0  x1  x2  e0  e1  e2  f0  f2   t
  lp.c = {0, 0, 0, 0, 0, 0, 0, 0, 1};
  lp.l = {-kInf, 2, -kInf, 0, 0, 0, 0, 0, 0};
  lp.u = {kInf, kInf, 0, kInf, kInf, kInf, kInf, kInf, 0};
  lp.a = {{0, -4, -2, -1, 0, 0, 1, 0, 0},  {0, 0, -2, 0, -1, 0, 0, 0, 0},
          {-1, 1, 0, 0, 0, -1, 0, 1, 0},   {0, 0, 0, 1, 0, 0, 0, 0, -1},
          {0, 0, 0, 0, 0, 1, 0, 0, -1},    {0, 0, 0, 0, 0, 0, 1, 0, -1},
          {0, 0, 0, 0, 0, 0, 0, 1, -1}};
  lp.b = {b, 6, 0, 0, 0, 0, 0};
  lp.types = "ELELLLL";
  return lp;
}

TEST(IisMipFractionalRow, WorkingModelIsDecided) {
  struct Case {
    double b;
    int status;
  };
  for (const Case &c : {Case{9, KX_STATUS_INFEASIBLE}, Case{10, KX_STATUS_OPTIMAL}}) {
    SCOPED_TRACE(c.b);
    EnvModel em;
    const kxtest::DenseLp lp = hard_form(c.b);
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXloadVarType(em.model, "ICICCCCCC"), 0);
    // A solve that misses the presolve verdict branches on the free integer columns
    // without end; the limit keeps it short.
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ITRLIM, 20000), 0);
    int status = -1;
    EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(status, c.status);
    if (c.status != KX_STATUS_OPTIMAL) continue;
    std::vector<double> x(lp.cols());
    ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
    EXPECT_NEAR(x[0], std::round(x[0]), 1e-9);
    EXPECT_NEAR(x[2], std::round(x[2]), 1e-9);
    EXPECT_NEAR(-4 * x[1] - 2 * x[2] - x[3] + x[6], c.b, 1e-6);
    EXPECT_NEAR(-x[0] + x[1] - x[5] + x[7], 0.0, 1e-6);
    for (int j : {3, 5, 6, 7, 8}) EXPECT_NEAR(x[j], 0.0, 1e-9) << j;
  }
}

// The model whose IIS run met that working model: rows 2 and 4 are infeasible over the
// integers whatever the bounds (x1 = x0 makes row 2 read -4 x0 - 2 x2 = 9).
kxtest::DenseLp five_rows() {
  kxtest::DenseLp lp;
  lp.c = {0, 3, 3, -2, -2};
  lp.l = {1, 2, -kInf, 1, -kInf};
  lp.u = {5, 4, 0, 6, kInf};
  lp.a = {{0, 0, -4, 0, 0}, {0, -4, 0, 0, 0}, {0, -4, -2, 0, 0}, {0, 0, -2, 0, 0}, {-1, 1, 0, 0, 0}};
  lp.b = {4, 7, 9, 6, 0};
  lp.types = "LLELE";
  return lp;
}

int mip_status(KXenv env, const kxtest::DenseLp &lp, const std::vector<int> &rows) {
  const kxtest::DenseLp sub = subset_lp(lp, rows, {}, {}, true);
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(kxtest::load(m, sub), 0);
  EXPECT_EQ(KXloadVarType(m, "ICICC"), 0);
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_ITRLIM, 20000), 0);
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  KXdeleteModel(&m);
  return status;
}

TEST(IisMipFractionalRow, BoundSearchEndsWithTheIis) {
  // The largest-violation norm (2) met the undecided test; the L-one norm (1) too must
  // end with the same set.
  for (int norm : {2, 1}) {
    SCOPED_TRACE(norm);
    EnvModel em;
    const kxtest::DenseLp lp = five_rows();
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXloadVarType(em.model, "ICICC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    EXPECT_EQ(KXfindIIS(em.model, 3), 0);
    const Iis iis = get_iis(em.model);
    EXPECT_EQ(iis.sorted_rows(), std::vector<int>({2, 4}));
    EXPECT_TRUE(iis.cols.empty());
    // Infeasible with every bound free, feasible without either row.
    EXPECT_EQ(mip_status(em.env, lp, {2, 4}), KX_STATUS_INFEASIBLE);
    EXPECT_EQ(mip_status(em.env, lp, {2}), KX_STATUS_OPTIMAL);
    EXPECT_EQ(mip_status(em.env, lp, {4}), KX_STATUS_OPTIMAL);
  }
}

}  // namespace
