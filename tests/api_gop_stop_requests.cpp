// A global solve that the host's progress callback asks to stop, at every moment of the
// solve in turn: the solve must come back (never end the process), with 0 or the
// user-interrupt code, claim no proven optimum when it was stopped, and report a point
// only when that point is feasible and no better than the optimum.  The incumbents the
// new-solution callback sees never get worse, and the reported point is no worse than
// the last of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

// min -2 x0 - x1 - 2 x2 + 2 x0 x1
// s.t. 3 x1 + x2^2 + x0^2 / 2 <= 8, 2 x0 - x2 = r, x1 - 2 x0 <= 6,
//      x0 in [-4, -2], x1 in [-3, -1], x2 in [-1, 3].
constexpr double kRhs = -10.143115366070869;
constexpr double kLower[3] = {-4, -3, -1}, kUpper[3] = {-2, -1, 3};

double objective(const double *x) { return -2 * x[0] - x[1] - 2 * x[2] + 2 * x[0] * x[1]; }

double violation(const double *x) {
  double v = std::fmax(0.0, 3 * x[1] + x[2] * x[2] + 0.5 * x[0] * x[0] - 8);
  v = std::fmax(v, std::fabs(2 * x[0] - x[2] - kRhs));
  v = std::fmax(v, std::fmax(0.0, x[1] - 2 * x[0] - 6));
  for (int j = 0; j < 3; ++j) v = std::fmax(v, std::fmax(kLower[j] - x[j], x[j] - kUpper[j]));
  return v;
}

int load(KXmodel m) {
  double c[3] = {-2, -1, -2}, b[3] = {8, kRhs, 6};
  int beg[4] = {0, 2, 4, 5}, idx[5] = {1, 2, 0, 2, 1};
  double val[5] = {2, -2, 3, 1, -1};
  double lo[3] = {kLower[0], kLower[1], kLower[2]}, up[3] = {kUpper[0], kUpper[1], kUpper[2]};
  int rc = KXloadLPData(m, 3, 3, KX_MIN, 0.0, c, b, "LEL", 5, beg, nullptr, val, idx, lo, up);
  int qr[3] = {-1, 0, 0}, q1[3] = {0, 2, 0}, q2[3] = {1, 2, 0};
  double qv[3] = {2, 2, 1};
  return rc ? rc : KXloadQCData(m, 3, qr, q1, q2, qv);
}

struct Watch {
  int calls = 0, stopFrom = 0;
  std::vector<double> incumbents;
  int infeasibleIncumbents = 0;
};

int progress(KXmodel, int, void *data) {
  Watch &w = *static_cast<Watch *>(data);
  return ++w.calls >= w.stopFrom ? 1 : 0;
}

int incumbent(KXmodel, void *data, double obj, double *x) {
  Watch &w = *static_cast<Watch *>(data);
  if (violation(x) > 1e-6) ++w.infeasibleIncumbents;
  w.incumbents.push_back(obj);
  return 0;
}

TEST(GopStopRequests, StopAtAnyMomentEndsTheSolveHonestly) {
  // The optimum, from a solve without a stop.
  double optimum = 0.0;
  {
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(load(m), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(m, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double x[3];
    ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
    EXPECT_LE(violation(x), 1e-6);
    optimum = objective(x);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  for (int stopFrom = 1; stopFrom <= 400; ++stopFrom) {
    SCOPED_TRACE(stopFrom);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(load(m), 0);
    Watch w;
    w.stopFrom = stopFrom;
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    ASSERT_EQ(KXsetCallback(m, progress, &w), 0);
    ASSERT_EQ(KXsetGOPCallback(m, incumbent, &w), 0);
    int status = -1;
    const int rc = KXsolveGOP(m, &status);
    ASSERT_TRUE(rc == 0 || rc == KXERR_USER_INTERRUPT) << rc;
    if (rc == KXERR_USER_INTERRUPT) {
      EXPECT_NE(status, KX_STATUS_OPTIMAL);
    }
    EXPECT_EQ(w.infeasibleIncumbents, 0);
    for (size_t k = 1; k < w.incumbents.size(); ++k) EXPECT_LE(w.incumbents[k], w.incumbents[k - 1] + 1e-9);
    if (status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_FEASIBLE) {
      double x[3];
      ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      EXPECT_LE(violation(x), 1e-6);
      EXPECT_GE(objective(x), optimum - 1e-6);
      if (!w.incumbents.empty()) {
        EXPECT_LE(objective(x), w.incumbents.back() + 1e-6);
      }
    }
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
