// Models without rows or without columns, argument and state errors, the random
// state of host solves, presolve levels that reduce nothing and the scaling parameter
// after a solve, through KXoptimize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_optimize_fixture.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using namespace kxopt;

TEST_F(Optimize, ColumnsWithoutRowsAreEvaluated) {
  // min 2x - 3y + 1.25, x in [1, 5], y in [0, 4]: x at lower, y at upper.
  const double c[] = {2, -3}, l[] = {1, 0}, u[] = {5, 4};
  const int starts[] = {0, 0, 0};
  ASSERT_EQ(KXloadLPData(model, 0, 2, KX_MIN, 1.25, c, nullptr, nullptr, 0, starts, nullptr,
                         nullptr, nullptr, l, u),
            0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_OPTIMAL);
  double obj = 0.0, x[2], dj[2];
  int cs[2];
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 2.0 - 12.0 + 1.25);
  ASSERT_EQ(KXgetPrimalSolution(model, x), 0);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 4.0);
  ASSERT_EQ(KXgetReducedCosts(model, dj), 0);
  EXPECT_EQ(dj[0], 2.0);
  EXPECT_EQ(dj[1], -3.0);
  ASSERT_EQ(KXgetBasis(model, cs, nullptr), 0);
  EXPECT_EQ(cs[0], KX_BASTYPE_ATLO);
  EXPECT_EQ(cs[1], KX_BASTYPE_ATUP);

  // y unbounded above.
  fresh_model();
  const double u2[] = {5, kInf};
  ASSERT_EQ(KXloadLPData(model, 0, 2, KX_MIN, 0.0, c, nullptr, nullptr, 0, starts, nullptr,
                         nullptr, nullptr, l, u2),
            0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_UNBOUNDED);
  EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_INFEASIBLE);
  EXPECT_EQ(info_dou(KX_DINFO_POBJ), -kInf);

  // Zero costs: the bound of smaller magnitude, ties to the upper bound; a free column
  // stays at zero.  A maximisation sends a positive cost to the upper bound.
  fresh_model();
  const double c3[] = {0, 0, 0, 0, 1}, l3[] = {-2, -3, -1, -kInf, -1}, u3[] = {2, 2, 5, kInf, 6};
  const int starts3[] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(KXloadLPData(model, 0, 5, KX_MAX, 0.0, c3, nullptr, nullptr, 0, starts3, nullptr,
                         nullptr, nullptr, l3, u3),
            0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double x3[5];
  int cs3[5];
  ASSERT_EQ(KXgetPrimalSolution(model, x3), 0);
  ASSERT_EQ(KXgetBasis(model, cs3, nullptr), 0);
  const double wantX[] = {2, 2, -1, 0, 6};
  const int wantS[] = {KX_BASTYPE_ATUP, KX_BASTYPE_ATUP, KX_BASTYPE_ATLO, KX_BASTYPE_FNUL,
                       KX_BASTYPE_ATUP};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(x3[j], wantX[j]) << j;
    EXPECT_EQ(cs3[j], wantS[j]) << j;
  }
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_EQ(obj, 6.0);
}

TEST_F(Optimize, RowsWithoutColumnsAreEvaluated) {
  double feastol = 0.0;
  ASSERT_EQ(KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &feastol), 0);
  const int starts[] = {0};
  struct Case {
    const char *types;
    std::vector<double> b;
    int status;
    double pinf;
  } cases[] = {
      {"GL", {5.0, 1.0}, KX_STATUS_INFEASIBLE, 5.0},
      {"GE", {0.5 * feastol, -0.5 * feastol}, KX_STATUS_BASIC_OPTIMAL, 0.0},
      {"LEN", {-2.0, 0.0, 7.0}, KX_STATUS_INFEASIBLE, 2.0},
      {"LGN", {1.0, -1.0, 3.0}, KX_STATUS_BASIC_OPTIMAL, 0.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.types);
    fresh_model();
    const int m = static_cast<int>(k.b.size());
    ASSERT_EQ(KXloadLPData(model, m, 0, KX_MIN, 0.5, nullptr, k.b.data(), k.types, 0, starts,
                           nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    int status = -1;
    ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(info_dou(KX_DINFO_PINFEAS), k.pinf);
    std::vector<double> s(m);
    ASSERT_EQ(KXgetSlacks(model, s.data()), 0);
    EXPECT_EQ(s, k.b);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(model, &obj), 0);
    EXPECT_EQ(obj, 0.5);
  }
}

TEST_F(Optimize, ArgumentAndStateErrors) {
  int status = 77;
  EXPECT_EQ(KXoptimize(nullptr, KX_METHOD_AUTO, &status), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(status, 77);
  // Nothing loaded: 2031 and the caller's status is left alone.
  EXPECT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), KXERR_MODEL_DATA_NOT_LOADED);
  EXPECT_EQ(status, 77);
  // An unknown method on an LP.
  ASSERT_EQ(load(model, hand_cases()[0].lp), 0);
  EXPECT_EQ(KXoptimize(model, 9, &status), KXERR_SOLVER_TYPE_NOT_KNOWN);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  // A null status pointer is allowed.
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(info_int(KX_IINFO_MODEL_STATUS), KX_STATUS_BASIC_OPTIMAL);
}

TEST_F(Optimize, EveryHostSolveStartsFromTheSameRandomState) {
  // The simplex draws from its own generator, re-seeded by every host-level solve: the
  // same model solves along the same path whatever ran before, and the host's own
  // std::rand sequence is left alone.
  const Lp lp = medium_lp();
  int iters[2] = {-1, -2};
  std::vector<double> x[2];
  for (int run = 0; run < 2; ++run) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(load(m, lp), 0);
    std::srand(run == 0 ? 12345 : 777);
    const int hostNext = std::rand();
    std::srand(run == 0 ? 12345 : 777);
    ASSERT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, nullptr), 0);
    EXPECT_EQ(std::rand(), hostNext);
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_SIM_ITER, &iters[run]), 0);
    x[run].resize(lp.cols());
    ASSERT_EQ(KXgetPrimalSolution(m, x[run].data()), 0);
    KXdeleteModel(&m);
  }
  EXPECT_EQ(iters[0], iters[1]);
  EXPECT_EQ(x[0], x[1]);
}

TEST_F(Optimize, PresolveLevelWithoutReductionsSolvesTheFullModel) {
  const HandCase h = hand_cases()[2];
  ASSERT_EQ(load(model, h.lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 126), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_NEAR(obj, h.obj, 1e-9);
}

TEST_F(Optimize, ScalingParameterIsRestoredAfterTheSolve) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  for (int scale : {0, 1, 2, 3}) {
    SCOPED_TRACE(scale);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, scale), 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    expect_optimal(lp, read_solution(model, lp), 1e-7);
    int now = -1;
    ASSERT_EQ(KXgetModelIntParameter(model, KX_IPARAM_LP_SCALE, &now), 0);
    EXPECT_EQ(now, scale);
  }
}

}  // namespace
