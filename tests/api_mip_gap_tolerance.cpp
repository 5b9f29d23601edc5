// KXsolveMIP with a coarse relative optimality tolerance: an answer called optimal must
// have its own gap |objective - bound| / max(1, |objective|, |bound|) within the
// tolerance, a valid best bound, and an objective within the tolerance of the optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

// max -4x0 - 2x1 + 2x3 - 4x4 + x'Qx/2 with Q negative definite, x0 integer in [0, 1],
// x1, x2 binary, x3 in [-2, 4], x4 in [-3, 5], the row -2x1 - 4x2 + x3 <= 1.  Found by a
// random sweep against brute force (the best concave QP over the integer assignments):
// the optimum is 1.3375, the root relaxation gives 1.64 and the root heuristics 0.856.
// The search ended at the root with 0.856 as optimal although its gap, 0.478, is above
// the tolerance: the early end after the root measured the gap against |bound| + 1.
// The minimisation form negates the objective.
KXmodel load_case(KXenv env, int sense) {
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  std::vector<double> c = {-4, -2, 0, 2, -4};
  std::vector<std::vector<double>> q = {{-7, 3, 0, 4, -2},
                                        {3, -4, 2, -2, 4},
                                        {0, 2, -5, 0, -5},
                                        {4, -2, 0, -6, -2},
                                        {-2, 4, -5, -2, -14}};
  if (sense == KX_MIN) {
    for (double &v : c) v = -v;
    for (auto &row : q)
      for (double &v : row) v = -v;
  }
  const double b[] = {1}, l[] = {0, 0, 0, -2, -3}, u[] = {1, 1, 1, 4, 5};
  const int beg[] = {0, 0, 1, 2, 3, 3}, rows[] = {0, 0, 0};
  const double a[] = {-2, -4, 1};
  EXPECT_EQ(KXloadLPData(m, 1, 5, sense, 0, c.data(), b, "L", 3, beg, nullptr, a, rows, l, u), 0);
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (int i = 0; i < 5; ++i)
    for (int j = i; j < 5; ++j)
      if (q[i][j] != 0) {
        qr.push_back(-1);
        q1.push_back(i);
        q2.push_back(j);
        qv.push_back(q[i][j]);
      }
  EXPECT_EQ(KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data()), 0);
  EXPECT_EQ(KXloadVarType(m, "IBBCC"), 0);
  return m;
}

double objective_at(int sense, const std::vector<double> &x) {
  const double c[] = {-4, -2, 0, 2, -4};
  const double q[5][5] = {{-7, 3, 0, 4, -2},
                          {3, -4, 2, -2, 4},
                          {0, 2, -5, 0, -5},
                          {4, -2, 0, -6, -2},
                          {-2, 4, -5, -2, -14}};
  double v = 0.0;
  for (int i = 0; i < 5; ++i) {
    v += c[i] * x[i];
    for (int j = 0; j < 5; ++j) v += 0.5 * q[i][j] * x[i] * x[j];
  }
  return sense == KX_MIN ? -v : v;
}

TEST(ApiMipGapTolerance, OptimalAnswerHasItsGapWithinTheRelativeTolerance) {
  const double optimumMax = 1.3375;
  for (int sense : {KX_MAX, KX_MIN}) {
    for (double tol : {0.3, 0.4}) {
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = load_case(env, sense);
      ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_RELOPTTOL, tol), 0);
      const mipapi::Result r = mipapi::solve(m);
      const double opt = sense == KX_MAX ? optimumMax : -optimumMax;
      const char *what = sense == KX_MAX ? "max" : "min";
      EXPECT_EQ(r.rc, 0) << what << " tol " << tol;
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << what << " tol " << tol;
      const double scale = std::max({1.0, std::fabs(r.obj), std::fabs(r.bound)});
      EXPECT_LE(std::fabs(r.obj - r.bound) / scale, tol + 1e-9)
          << what << " tol " << tol << ": objective " << r.obj << ", bound " << r.bound;
      // The bound holds for the true optimum, the answer is within the tolerance of it.
      if (sense == KX_MAX) {
        EXPECT_GE(r.bound, opt - 1e-6) << what << " tol " << tol;
      } else {
        EXPECT_LE(r.bound, opt + 1e-6) << what << " tol " << tol;
      }
      EXPECT_LE(std::fabs(r.obj - opt) / std::max({1.0, std::fabs(r.obj), std::fabs(opt)}), tol + 1e-9)
          << what << " tol " << tol << ": objective " << r.obj;
      ASSERT_EQ(r.x.size(), 5u);
      EXPECT_NEAR(objective_at(sense, r.x), r.obj, 1e-6) << what << " tol " << tol;
      EXPECT_LE(-2 * r.x[1] - 4 * r.x[2] + r.x[3], 1.0 + 1e-6) << what << " tol " << tol;
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << what;
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

// The same model with an objective cutoff that the optimum beats (1.2 for the maximum
// 1.3375, -1.2 for the minimum -1.3375) and the coarse tolerance 0.3.  The cutoff, which
// stands in for the missing incumbent, lay within the tolerance of the root bound 1.64,
// and the run ended "infeasible" though points beating the cutoff exist.
TEST(ApiMipGapTolerance, CutoffWithinTheToleranceOfTheBoundIsNoInfeasibility) {
  const double optimumMax = 1.3375;
  for (int sense : {KX_MAX, KX_MIN}) {
    for (int use : {1, 2}) {
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = load_case(env, sense);
      const double opt = sense == KX_MAX ? optimumMax : -optimumMax;
      const double cutoff = sense == KX_MAX ? 1.2 : -1.2;
      ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_RELOPTTOL, 0.3), 0);
      ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_CUTOFFOBJ, cutoff), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_USECUTOFFOBJ, use), 0);
      const mipapi::Result r = mipapi::solve(m);
      const char *what = sense == KX_MAX ? "max" : "min";
      EXPECT_EQ(r.rc, 0) << what << " use " << use;
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << what << " use " << use;
      // The answer beats the cutoff, is within the tolerance of the optimum, and the
      // bound holds.
      if (sense == KX_MAX) {
        EXPECT_GT(r.obj, cutoff) << what << " use " << use;
        EXPECT_GE(r.bound, opt - 1e-6) << what << " use " << use;
      } else {
        EXPECT_LT(r.obj, cutoff) << what << " use " << use;
        EXPECT_LE(r.bound, opt + 1e-6) << what << " use " << use;
      }
      const double scale = std::max({1.0, std::fabs(r.obj), std::fabs(r.bound)});
      EXPECT_LE(std::fabs(r.obj - r.bound) / scale, 0.3 + 1e-9) << what << " use " << use;
      ASSERT_EQ(r.x.size(), 5u);
      EXPECT_NEAR(objective_at(sense, r.x), r.obj, 1e-6) << what << " use " << use;
      EXPECT_LE(-2 * r.x[1] - 4 * r.x[2] + r.x[3], 1.0 + 1e-6) << what << " use " << use;
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
