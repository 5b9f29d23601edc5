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

// Each case runs at default presolve and with presolve off, with heuristics on and off.
const int kLevels[] = {-1, 0};
const int kHeuristics[] = {1, 0};

std::string setting_name(const char *what, int level, int heuristics) {
  return std::string(what) + (level == 0 ? ", presolve off" : "") + (heuristics ? "" : ", heuristics off");
}

void apply_setting(KXmodel m, int level, int heuristics) {
  if (level >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
  }
  if (!heuristics) {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
  }
}

}  // namespace

TEST(MipUnboundedRelaxation, VerdictTellsInfeasibleFromUnbounded) {
  for (const Case &k : kCases) {
    const int expect = k.expect;
    for (int level : kLevels) {
      for (int heuristics : kHeuristics) {
        const std::string what = setting_name(k.what, level, heuristics);
        SCOPED_TRACE(what);
        EnvModel em;
        ASSERT_EQ(load_mip(em.model, model_of(k), k.colTypes), 0) << what;
        ASSERT_NO_FATAL_FAILURE(apply_setting(em.model, level, heuristics));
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

namespace {

// The same question on models with a quadratic objective, quadratic rows or cones.
// Column y is free with a cost and in no row, so the relaxation improves without limit
// whenever the rest has a point; the rest decides the verdict.  Quadratic terms are
// (row, column, column, coefficient), the row value holding half of each diagonal term.
struct NonlinearCase {
  const char *what;
  Case lin;
  std::vector<int> qRows, qCols1, qCols2;
  std::vector<double> qCoef;
  std::string coneTypes;
  std::vector<int> coneBeg, coneCols;
};

const NonlinearCase kNonlinearCases[] = {
    // x1 = 14 + 8 x0 >= 22 while the cone asks x0 >= |x1| with x0 <= 3.
    {"cone out of reach of an equality",
     {"", KX_MIN, {0, 0, -1}, {1, -kFree, -kFree}, {3, kFree, kFree}, {14}, "E", "ICC",
      {{-8, 1, 0}}, KX_STATUS_INFEASIBLE},
     {}, {}, {}, {}, "Q", {0, 2}, {0, 1}},
    // x1 = x0 meets the cone at every x0 in 1..3.
    {"cone met along an equality",
     {"", KX_MIN, {0, 0, -1}, {1, -kFree, -kFree}, {3, kFree, kFree}, {0}, "E", "ICC",
      {{-1, 1, 0}}, KX_STATUS_UNBOUNDED},
     {}, {}, {}, {}, "Q", {0, 2}, {0, 1}},
    // Two members of a rotated cone: 2 x0 x1 >= 0 holds at x0 = x1 = 1; y grows.
    {"rotated cone with a point, maximised",
     {"", KX_MAX, {0, 0, 1}, {0, 0, -kFree}, {4, 4, kFree}, {2}, "E", "IIC", {{1, 1, 0}},
      KX_STATUS_UNBOUNDED},
     {}, {}, {}, {}, "R", {0, 2}, {0, 1}},
    // x0^2 in the objective; 2 x0 - 2 x1 = 1 has no integer point.
    {"quadratic objective, even row with an odd right-hand side",
     {"", KX_MIN, {0, 0, -1}, {-10, -10, -kFree}, {10, 10, kFree}, {1}, "E", "IIC",
      {{2, -2, 0}}, KX_STATUS_INFEASIBLE},
     {-1}, {0}, {0}, {2.0}, "", {}, {}},
    {"quadratic objective, integer point",
     {"", KX_MIN, {0, 0, -1}, {-10, -10, -kFree}, {10, 10, kFree}, {1}, "E", "IIC",
      {{1, -1, 0}}, KX_STATUS_UNBOUNDED},
     {-1}, {0}, {0}, {2.0}, "", {}, {}},
    // The disc x0^2 + x1^2 <= 1 against x0 + x1 >= 3.
    {"quadratic row away from a linear one",
     {"", KX_MIN, {0, 0, -1}, {-2, -2, -kFree}, {2, 2, kFree}, {1, 3}, "LG", "ICC",
      {{0, 0, 0}, {1, 1, 0}}, KX_STATUS_INFEASIBLE},
     {0, 0}, {0, 1}, {0, 1}, {2.0, 2.0}, "", {}, {}},
    {"quadratic row with an integer point",
     {"", KX_MIN, {0, 0, -1}, {-2, -2, -kFree}, {2, 2, kFree}, {4, 1}, "LG", "ICC",
      {{0, 0, 0}, {1, 1, 0}}, KX_STATUS_UNBOUNDED},
     {0, 0}, {0, 1}, {0, 1}, {2.0, 2.0}, "", {}, {}},
};

int load_nonlinear(KXmodel m, const NonlinearCase &k) {
  int rc = load_mip(m, model_of(k.lin), k.lin.colTypes);
  if (!rc && !k.qCoef.empty())
    rc = KXloadQCData(m, static_cast<int>(k.qCoef.size()), k.qRows.data(), k.qCols1.data(),
                      k.qCols2.data(), k.qCoef.data());
  if (!rc && !k.coneTypes.empty())
    rc = KXloadConeData(m, static_cast<int>(k.coneTypes.size()), k.coneTypes.c_str(),
                        k.coneBeg.data(), k.coneCols.data());
  return rc;
}

}  // namespace

TEST(MipUnboundedRelaxation, QuadraticAndConicModelsGetTheVerdictOfTheirRows) {
  for (const NonlinearCase &k : kNonlinearCases) {
    for (int level : kLevels) {
      for (int heuristics : kHeuristics) {
        const std::string what = setting_name(k.what, level, heuristics);
        SCOPED_TRACE(what);
        EnvModel em;
        ASSERT_EQ(load_nonlinear(em.model, k), 0) << what;
        ASSERT_NO_FATAL_FAILURE(apply_setting(em.model, level, heuristics));
        const Result r = solve(em.model);
        ASSERT_EQ(r.rc, 0) << what;
        EXPECT_EQ(r.status, k.lin.expect) << what;
        // The feasibility search works on a copy: the model keeps its quadratic terms.
        int nQc = -1;
        ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_QC_NONZ, &nQc), 0) << what;
        EXPECT_EQ(nQc, static_cast<int>(k.qCoef.size())) << what;
      }
    }
  }
}

// 2 x0 x1 >= x2^2 with x1 integer in [-2, 0] and x2 integer in [2, 5] has no point: the
// cone needs x1 >= 0, so x1 = 0 and then x2 = 0.  The relaxation only approaches the cone
// (x1 -> 0 while x0 grows) and y is free with a cost, so the relaxation looks unbounded;
// the model must not be called unbounded, whatever point the search rounds to.
TEST(MipUnboundedRelaxation, ConeOnlyApproachedIsNotUnbounded) {
  const NonlinearCase k = {"rotated cone with its second member held at 0",
                           {"", KX_MIN, {0, 0, 0, -1}, {-kFree, -2, 2, -kFree},
                            {kFree, 0, 5, kFree}, {}, "", "CIIC", {}, KX_STATUS_INFEASIBLE},
                           {}, {}, {}, {}, "R", {0, 3}, {0, 1, 2}};
  for (int level : {-1, 0}) {
    EnvModel em;
    ASSERT_EQ(load_nonlinear(em.model, k), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << "presolve " << level;
    EXPECT_TRUE(r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_INFORUNB)
        << "presolve " << level << ": status " << r.status;
  }
}

// The search for one point holds the sets and semicontinuous columns as the rows: min -y
// with y >= 0 in no row has an unbounded relaxation; beside it x0 = x1 and
// x0 + x1 >= 2 over an SOS1 (or a cardinality set of bound 1) {x0, x1} leave no point,
// nor do x0 = x1 and 1 <= x0 + x1 <= 7 with x0, x1 semicontinuous in {0} or [5, 10].
// Without x0 = x1, or with 10 in place of 7, the models have points and are unbounded.
TEST(MipUnboundedRelaxation, SetsAndSemicontinuousColumnsShapeTheVerdict) {
  struct Structured {
    const char *what;
    Case k;
    char setType;  // 0: the semicontinuous columns x0, x1 of level 5 instead
  };
  const std::vector<double> lo{0, 0, 0}, up{10, 10, kFree}, c{0, 0, -1};
  const Structured cases[] = {
      {"sos1, members held equal", {"", KX_MIN, c, lo, up, {0, 2}, "EG", "CCC", {{1, -1, 0}, {1, 1, 0}},
                                    KX_STATUS_INFEASIBLE}, 1},
      {"cardinality 1, members held equal", {"", KX_MIN, c, lo, up, {0, 2}, "EG", "CCC",
                                             {{1, -1, 0}, {1, 1, 0}}, KX_STATUS_INFEASIBLE}, 4},
      {"sos1, members free", {"", KX_MIN, c, lo, up, {2}, "G", "CCC", {{1, 1, 0}}, KX_STATUS_UNBOUNDED}, 1},
      {"semicontinuous, sum at most 7", {"", KX_MAX, {0, 0, 1}, lo, up, {0, 1, 7}, "EGL", "CCC",
                                         {{1, -1, 0}, {1, 1, 0}, {1, 1, 0}}, KX_STATUS_INFEASIBLE}, 0},
      {"semicontinuous, sum at most 10", {"", KX_MAX, {0, 0, 1}, lo, up, {0, 1, 10}, "EGL", "CCC",
                                          {{1, -1, 0}, {1, 1, 0}, {1, 1, 0}}, KX_STATUS_UNBOUNDED}, 0},
  };
  for (const Structured &s : cases) {
    for (int level : kLevels) {
      for (int heuristics : kHeuristics) {
        const std::string what = setting_name(s.what, level, heuristics);
        SCOPED_TRACE(what);
        EnvModel em;
        ASSERT_EQ(load_mip(em.model, model_of(s.k), s.k.colTypes), 0);
        const int members[] = {0, 1}, beg[] = {0, 2}, card[] = {1};
        if (s.setType) {
          const char type[] = {s.setType, 0};
          ASSERT_EQ(KXloadSETSData(em.model, 1, type, s.setType == 4 ? card : nullptr, beg, members), 0);
        } else {
          const double level5[] = {5, 5}, up10[] = {10, 10};
          ASSERT_EQ(KXloadSemiContData(em.model, 2, members, level5, up10), 0);
        }
        ASSERT_NO_FATAL_FAILURE(apply_setting(em.model, level, heuristics));
        const Result r = solve(em.model);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, s.k.expect);
      }
    }
  }
}
