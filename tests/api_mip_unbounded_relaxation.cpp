// MIPs whose relaxation improves without limit.  Such a model is unbounded when it has
// an integer point and infeasible when it has none; the verdict must say which, with
// presolve at its default and off, the heuristics on and off.  Every answer below is
// worked out by hand: a parity or divisibility argument shows that a row has no integer
// point, and a point plus an improving direction of the rows shows unboundedness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kFree = 1e30;

struct Case {
  const char *what;
  int sense;
  std::vector<double> c, l, u, b;
  std::string rowTypes, colTypes;
  std::vector<std::vector<double>> a;
  int expect;  // KX_STATUS_INFEASIBLE or KX_STATUS_UNBOUNDED
};

const Case kCases[] = {
    // 2 x0 - 2 x1 = 1 has no integer point; y is free with a cost and in no row.
    {"even row, odd right-hand side, free continuous column in no row", KX_MIN, {0, 0, -1},
     {-kFree, -kFree, -kFree}, {kFree, kFree, kFree}, {1}, "E", "IIC", {{2, -2, 0}},
     KX_STATUS_INFEASIBLE},
    {"the same, maximised", KX_MAX, {0, 0, -1}, {-kFree, -kFree, -kFree}, {kFree, kFree, kFree},
     {1}, "E", "IIC", {{2, -2, 0}}, KX_STATUS_INFEASIBLE},
    // The improving direction runs along the integer columns: (x0, x1) += t (1, 1).
    {"even row, odd right-hand side, ray along the integers", KX_MIN, {-1, 0}, {-kFree, -kFree},
     {kFree, kFree}, {1}, "E", "II", {{2, -2}}, KX_STATUS_INFEASIBLE},
    // 4 x0 + 6 x1 - 2 y = 3 with y in {0, 1, ...}: the left side is even.
    {"no integer point, one-sided columns, continuous ray", KX_MAX, {0, 0, 0, 1},
     {0, 0, 0, 0}, {kFree, kFree, kFree, kFree}, {3, 0}, "EG", "IIIC",
     {{4, 6, -2, 0}, {0, 0, 1, -1}}, KX_STATUS_INFEASIBLE},
    // 2 x0 - 3 x1 = 1 holds at (2, 1) and along (3, 2): unbounded, the ray integral.
    {"integer ray through an integer point", KX_MIN, {-1, 0}, {-kFree, -kFree}, {kFree, kFree},
     {1}, "E", "II", {{2, -3}}, KX_STATUS_UNBOUNDED},
    // x0 - x1 <= 1 at (0, 0), x0 + x1 grows along (1, 1).
    {"free integers growing without end", KX_MAX, {1, 1}, {0, 0}, {kFree, kFree}, {1}, "L", "II",
     {{1, -1}}, KX_STATUS_UNBOUNDED},
    // The point (1, 1, 0) and the continuous y going down.
    {"integer point and a continuous ray", KX_MIN, {0, 0, 1}, {0, 0, -kFree}, {5, 5, kFree},
     {2, 1}, "EL", "IIC", {{1, 1, 0}, {1, -1, 1}}, KX_STATUS_UNBOUNDED},
};

kxtest::DenseLp model_of(const Case &k) {
  kxtest::DenseLp lp;
  lp.sense = k.sense;
  lp.c = k.c;
  lp.l = k.l;
  lp.u = k.u;
  lp.b = k.b;
  lp.types = k.rowTypes;
  lp.a = k.a;
  return lp;
}

}  // namespace

TEST(MipUnboundedRelaxation, VerdictTellsInfeasibleFromUnbounded) {
  for (const Case &k : kCases) {
    const int expect = k.expect;
    for (int level : {-1, 0}) {
      for (int heuristics : {1, 0}) {
        const std::string what = std::string(k.what) + (level == 0 ? ", presolve off" : "") +
                                 (heuristics ? "" : ", heuristics off");
        EnvModel em;
        ASSERT_EQ(load_mip(em.model, model_of(k), k.colTypes), 0) << what;
        if (level >= 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0) << what;
        }
        if (!heuristics) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0) << what;
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0) << what;
        }
        const Result r = solve(em.model);
        ASSERT_EQ(r.rc, 0) << what;
        EXPECT_EQ(r.status, expect) << what;
        int held = -1;
        ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &held), 0) << what;
        EXPECT_EQ(held, expect) << what;
      }
    }
  }
}

// The verdict leaves the model as it was: the objective the host loaded is still there,
// and a second solve with a box on the free columns finds the optimum inside it.
TEST(MipUnboundedRelaxation, ModelKeepsItsObjectiveAfterTheVerdict) {
  const Case &k = kCases[4];  // 2 x0 - 3 x1 = 1, min -x0
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, model_of(k), k.colTypes), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_UNBOUNDED);
  // In the box [-10, 10] the largest x0 on the row is 8 (x1 = 5).
  const int cols[] = {0, 1};
  const double lo[] = {-10, -10}, up[] = {10, 10};
  ASSERT_EQ(KXmodifyLowerBounds(em.model, 2, cols, lo), 0);
  ASSERT_EQ(KXmodifyUpperBounds(em.model, 2, cols, up), 0);
  r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, -8.0, 1e-9);
  EXPECT_NEAR(r.x[0], 8.0, 1e-9);
  EXPECT_NEAR(r.x[1], 5.0, 1e-9);
}
