// Stage-block decomposition far from the origin: the feasibility cut built where the
// master's column sits at its truncated infinite bound must put the master on the
// sub-problem's feasible set, not a round-off step outside it.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// The model that load builds is unbounded as an LP (primal simplex), and the stage-block
// method over the given row and column stages ends with the unbounded code and no
// optimal status (infbnd, when positive, is the master's truncation of infinite bounds).
// With column types given the model is a MIP, checked directly by the MIP solve.
template <class Load>
void expect_sbd_unbounded(const Load &load, const int *rowStages, const int *colStages, double infbnd,
                          const char *types = nullptr) {
  EnvModel direct;
  ASSERT_NO_FATAL_FAILURE(load(direct.model));
  if (types) {
    ASSERT_EQ(KXloadVarType(direct.model, types), 0);
  }
  int status = -1;
  if (types) {
    ASSERT_EQ(KXsolveMIP(direct.model, &status), 0);
  } else {
    ASSERT_EQ(KXoptimize(direct.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  }
  EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
  EnvModel em;
  ASSERT_NO_FATAL_FAILURE(load(em.model));
  if (types) {
    ASSERT_EQ(KXloadVarType(em.model, types), 0);
  }
  if (infbnd > 0.0) {
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_STOC_INFBND, infbnd), 0);
  }
  status = -1;
  EXPECT_EQ(KXsolveSBD(em.model, 2, rowStages, colStages, &status), KXERR_NODE_MODEL_UNBOUNDED);
  EXPECT_NE(status, KX_STATUS_OPTIMAL);
  EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
}

// min -x0 + x2 subject to a x0 - c x1 + x2 <= b, x0 and x1 free, x2 in [0, 1]: unbounded
// along x0 growing with x1.
void load_cut_program(KXmodel m, double a, double c, double b) {
  const double cost[] = {-1, 0, 1}, rhs[] = {b}, lb[] = {-1e30, -1e30, 0}, ub[] = {1e30, 1e30, 1};
  const int starts[] = {0, 1, 2, 3}, rows[] = {0, 0, 0};
  const double v[] = {a, -c, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 3, KX_MIN, 0.0, cost, rhs, "L", 3, starts, nullptr, v, rows, lb, ub), 0);
}

// min -x + y with x >= 0 (free upwards) in stage 0 and a x + y <= b, y in [0, 1], in
// stage 1: the optimum is x = b / a, y = 0, objective -b / a.  The first master point
// is x = 1e9, where the sub-problem's phase-one value is about a * 1e9.
TEST(SbdTruncatedCut, FeasibilityCutFromTheTruncatedBoundIsExact) {
  const double cases[][2] = {{10.383, 4.0886}, {3.777, 4.6915}, {7.649, 5.1421}, {6.211, 10.5368}, {3.0, 1.7}};
  for (const auto &c : cases) {
    const double a = c[0], b = c[1];
    SCOPED_TRACE(a);
    EnvModel em;
    const double cost[] = {-1, 1}, rhs[] = {0, b}, lb[] = {0, 0}, ub[] = {1e30, 1};
    const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
    const double v[] = {1, a, 1};
    ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, cost, rhs, "GL", 3, starts, nullptr, v, rows, lb, ub), 0);
    const int rs[] = {0, 1}, cs[] = {0, 1};
    int status = -1;
    ASSERT_EQ(KXsolveSBD(em.model, 2, rs, cs, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, -b / a, 1e-7);
    std::vector<double> x(2);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    EXPECT_NEAR(x[0], b / a, 1e-7);
  }
}

// min 2u + 8v + 3w - 0.4p + q + 1.4r with u, w free and v <= 10 in stage 0 (3u + 2v + 4w
// <= 46, 2v + 4w <= 45) and p in [0, 10], q, r >= 0 in stage 1 (-2v + 3w + 2p + 5q + 5r
// = 14, -3u + v + 3p + 2q + 2r <= 58).  (u, v, w) = -t (1, 3, 2) with p = r = 0, q = 2.8
// is feasible for every t >= 0 at cost 2.8 - 32t: the program is unbounded.  The first master
// point sits on the truncated bounds, and the sub-problem is infeasible there; the run
// must end with the unbounded code, not repeat the same feasibility cut.
TEST(SbdTruncatedCut, UnboundedProgramAfterACutAtTheTruncatedBound) {
  const auto load = [](KXmodel m) {
    const double cost[] = {2, 8, 3, -0.4, 1, 1.4}, rhs[] = {46, 45, 14, 58};
    const double lb[] = {-1e30, -1e30, -1e30, 0, 0, 0}, ub[] = {1e30, 10, 1e30, 10, 1e30, 1e30};
    const int starts[] = {0, 2, 6, 9, 11, 13, 15};
    const int rows[] = {0, 3, 0, 1, 2, 3, 0, 1, 2, 2, 3, 2, 3, 2, 3};
    const double v[] = {3, -3, 2, 2, -2, 1, 4, 4, 3, 2, 3, 5, 2, 5, 2};
    ASSERT_EQ(KXloadLPData(m, 4, 6, KX_MIN, 0.0, cost, rhs, "LLEL", 15, starts, nullptr, v, rows, lb, ub), 0);
  };
  const int rs[] = {0, 0, 1, 1}, cs[] = {0, 0, 0, 1, 1, 1};
  expect_sbd_unbounded(load, rs, cs, 0.0);
}

// min -x0 + y with x0, x1 free in stage 0 and a x0 - c x1 + y <= b, y in [0, 1], in
// stage 1: x0 = (c x1 + b) / a grows without limit with x1, so the program is
// unbounded.  With the default truncation at 1e9 the master rests on x1 = 1e9 and on
// the exact feasibility cut, which it can meet only within its tolerance at x0 near
// 3e8: the cut repeats at that point.  The verdict is still the unbounded code, as for
// a smaller truncation where the run converges on the bound.
TEST(SbdTruncatedCut, RepeatedCutAtTheTruncatedBoundIsUnbounded) {
  struct Case {
    double a, c, b, infbnd;
  };
  const std::vector<Case> cases = {
      {10.383, 3.1, 4.0886, 1e9}, {10.383, 3.1, 4.0886, 1e6}, {7.649, 2.3, 5.1421, 1e9}, {3.777, 1.9, 4.6915, 1e9}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.a);
    SCOPED_TRACE(k.infbnd);
    const auto load = [&k](KXmodel m) { load_cut_program(m, k.a, k.c, k.b); };
    const int rs[] = {1}, cs[] = {0, 0, 1};
    expect_sbd_unbounded(load, rs, cs, k.infbnd);
  }
}

// The same program with integer master columns: the master is a MIP that rests on
// x1 = infbnd with x0 below it, held there by the feasibility cut.  With x0 integer its
// LP with the integer columns fixed has nothing to move, yet x0 grows with x1 as before:
// the verdict is the unbounded code, not an optimum near -3e8.
TEST(SbdTruncatedCut, IntegerMasterColumnOnTheUnboundedDirection) {
  struct Case {
    const char *types;
    double a, c, b, infbnd;
  };
  const std::vector<Case> cases = {{"ICC", 10.383, 3.1, 4.0886, 1e9},
                                   {"IIC", 10.383, 3.1, 4.0886, 1e9},
                                   {"CIC", 10.383, 3.1, 4.0886, 1e9},
                                   {"ICC", 7.649, 2.3, 5.1421, 1e6}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.types);
    SCOPED_TRACE(k.infbnd);
    const auto load = [&k](KXmodel m) { load_cut_program(m, k.a, k.c, k.b); };
    const int rs[] = {1}, cs[] = {0, 0, 1};
    expect_sbd_unbounded(load, rs, cs, k.infbnd, k.types);
  }
}

}  // namespace
