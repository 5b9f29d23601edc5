// Start points of a MIP solve through the public header: a feasible one becomes the
// first incumbent (the host's MIP callback hears of it first), an infeasible one is
// rejected, a nearly integral one is repaired; and the pre-relaxation heuristic entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct Seen {
  std::vector<double> objectives;
  std::string log;
};

int on_solution(KXmodel, void *data, double obj, double *) {
  static_cast<Seen *>(data)->objectives.push_back(obj);
  return 0;
}

void on_log(KXmodel, const char *line, void *data) { static_cast<Seen *>(data)->log += line; }

void watch(KXmodel m, Seen *seen) {
  ASSERT_EQ(KXsetMIPCallback(m, on_solution, seen), 0);
  ASSERT_EQ(KXsetModelLogfunc(m, on_log, seen), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRINTLEVEL, 1), 0);
}

}  // namespace

TEST(ApiMipStart, FeasibleStartPointIsTheFirstIncumbentAndInfeasibleOneIsRejected) {
  struct Case {
    std::vector<double> point;
    bool accepted;
    const char *line;  // the objective line of an accepted point
    double obj;
  };
  // two_items: optimum 20 at (4, 0); (2, 2) has objective 18; (5, 0) breaks 6x + 4y <= 24;
  // (2.0004, 1) is rounded to (2, 1) (objective 14); (2.004, 1) is too far from an integer.
  const char *l18 = "\nObjvalue                         : 1.800000e+01  (startpoint)";
  const char *l14 = "\nObjvalue                         : 1.400000e+01  (startpoint)";
  const std::vector<Case> cases = {
      {{2, 2}, true, l18, 18}, {{5, 0}, false, l18, 0}, {{2.0004, 1}, true, l14, 14}, {{2.004, 1}, false, l14, 0}};
  for (bool mipStart : {true, false}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.point[0]) + (mipStart ? " MIP start" : " variable start"));
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
      Seen seen;
      watch(em.model, &seen);
      ASSERT_EQ(mipStart ? KXloadMIPVarStartPoint(em.model, c.point.data())
                         : KXloadVarStartPoint(em.model, c.point.data()),
                0);
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 20.0, 1e-9);
      EXPECT_NEAR(r.x[0], 4.0, 1e-9);
      ASSERT_FALSE(seen.objectives.empty());
      const bool taken = seen.log.find(c.line) != std::string::npos;
      EXPECT_EQ(taken, c.accepted) << seen.log;
      if (c.accepted) {
        EXPECT_NEAR(seen.objectives.front(), c.obj, 1e-9);
      } else {
        EXPECT_NE(seen.log.find("Startpoint info (not feasible):"), std::string::npos);
      }
      // The cutoff of the start point does not outlive the solve.
      int useCutoff = -1;
      ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_MIP_USECUTOFFOBJ, &useCutoff), 0);
      EXPECT_EQ(useCutoff, 0);
    }
  }
}

TEST(ApiMipStart, PreviousSolutionAndSemicontinuousStartPoint) {
  // min 2x + y, x + y >= 4, x in {0} or [3, 10], y in [0, 2]: optimum 7 at (3, 1).
  // The start point (3.5, 0.5) (objective 7.5) needs the reformulation's binary at 1.
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {2, 1};
  lp.a = {{1, 1}};
  lp.b = {4};
  lp.types = "G";
  lp.l = {0, 0};
  lp.u = {1e30, 2};
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, lp, "CC"), 0);
  const int col[] = {0};
  const double lo[] = {3}, up[] = {10};
  ASSERT_EQ(KXloadSemiContData(em.model, 1, col, lo, up), 0);
  Seen seen;
  watch(em.model, &seen);
  const double start[] = {3.5, 0.5};
  ASSERT_EQ(KXloadMIPVarStartPoint(em.model, start), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 7.0, 1e-7);
  ASSERT_FALSE(seen.objectives.empty());
  EXPECT_NEAR(seen.objectives.front(), 7.5, 1e-9);
  // The next solve starts from the solution the first one left.
  seen.objectives.clear();
  seen.log.clear();
  const Result again = solve(em.model);
  ASSERT_EQ(again.rc, 0);
  EXPECT_NEAR(again.obj, 7.0, 1e-7);
  EXPECT_NE(seen.log.find("(current solution)"), std::string::npos);
}

namespace {

// min x s.t. x >= 1 with x semicontinuous: 0 or in [2, 5] (the optimum is x = 2).
void load_semicontinuous_one(KXmodel m) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1};
  lp.a = {{1}};
  lp.b = {1};
  lp.types = "G";
  lp.l = {0};
  lp.u = {5};
  ASSERT_EQ(load_mip(m, lp, "C"), 0);
  const int col[] = {0};
  const double lo[] = {2}, up[] = {5};
  ASSERT_EQ(KXloadSemiContData(m, 1, col, lo, up), 0);
}

}  // namespace

TEST(ApiMipStart, PreRelaxEntryKeepsTheModel) {
  EnvModel em;
  load_semicontinuous_one(em.model);
  if (HasFatalFailure()) return;
  const ModelData before = data_of(em.model);
  int st = -1;
  // Without presolve the heuristic runs: the reformulated model's continuous column
  // lies in three rows of no pattern the heuristic settles (status 3, not suited).
  st = -1;
  EXPECT_EQ(KXPreRelaxMIP(em.model, -1, 0, 0, &st), 0);
  EXPECT_EQ(st, 3);
  expect_same(before, data_of(em.model), "after the heuristic");
  // With presolve the model is solved there: the heuristic does not run (its status is
  // not written) and the model's MIP solution is the optimum x = 2.
  st = -1;
  EXPECT_EQ(KXPreRelaxMIP(em.model, -1, 10, 0, &st), 0);
  EXPECT_EQ(st, -1);
  int mipStatus = 0;
  EXPECT_EQ(KXgetMIPSolutionStatus(em.model, &mipStatus), 0);
  EXPECT_EQ(mipStatus, KX_STATUS_OPTIMAL);
  double x = 0;
  EXPECT_EQ(KXgetMIPPrimalSolution(em.model, &x), 0);
  EXPECT_NEAR(x, 2.0, 1e-8);
  expect_same(before, data_of(em.model), "after presolve solved it");
  // A level outside 1 to 3 is the heuristic's error; the model keeps its data.
  EXPECT_EQ(KXPreRelaxMIP(em.model, 4, 0, 0, &st), KXERR_PARAMETER_OUT_OF_RANGE);
  expect_same(before, data_of(em.model), "after a refused level");
  EXPECT_EQ(KXPreRelaxMIP(nullptr, 1, 0, 0, &st), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel empty;
  EXPECT_EQ(KXPreRelaxMIP(empty.model, 1, 0, 0, &st), KXERR_MODEL_DATA_NOT_LOADED);
  // The model still solves to 2 afterwards (presolve relaxes the implied lower bound of
  // x by 1e-9 relative, which the returned point may take).
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 2.0, 1e-8);
  expect_same(before, data_of(em.model), "after the solve");
}

TEST(ApiMipStart, SolveRunsThePreRelaxationPassAndItsLevelCheck) {
  // The default level (-1) and level 2 solve the semicontinuous model to 2 with the
  // pass's own presolve; level 4 is refused before that presolve, which would decide
  // the model, and the model keeps its data.
  EnvModel em;
  load_semicontinuous_one(em.model);
  if (HasFatalFailure()) return;
  const ModelData before = data_of(em.model);
  for (int level : {-1, 2}) {
    SCOPED_TRACE(level);
    if (level != -1) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, level), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(r.obj, 2.0, 1e-8);
    expect_same(before, data_of(em.model), "after the solve");
  }
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 4), 0);
  EXPECT_EQ(KXsolveMIP(em.model, nullptr), KXERR_PARAMETER_OUT_OF_RANGE);
  expect_same(before, data_of(em.model), "after a refused level");
}

// A start point leads the search into nodes where propagation fixes a continuous
// column; the fixing must reach the node's relaxation, or the row through that column
// is dropped and a point breaking it is returned as optimal (5.6076, row off by 0.43).
// min c'x + 1/2 x'Qx, x0..x2 integer, x3 binary, x4 x5 continuous,
// 3 x0 + 3 x3 + x4 = -3; optimum 69/11 at x0 = -1, x5 = 4/11 (by enumeration).
TEST(ApiMipStart, FixingsOfContinuousColumnsReachTheNodeRelaxation) {
  const std::vector<double> c = {-5, -2, 2, 5, -4, -3}, b = {-3};
  const std::vector<double> l = {-2, -1, -1, 0, -3, -4}, u = {2, 0, 3, 1, 2, 4};
  const std::vector<int> beg = {0, 1, 1, 1, 2, 3, 3}, idx = {0, 0, 0};
  const std::vector<double> val = {3, 3, 1};
  const double Q[6][6] = {{4, 0, 0, 2, -2, 1},  {0, 5, -5, 0, 5, -2}, {0, -5, 10, 0, -5, 2},
                          {2, 0, 0, 13, -2, -2}, {-2, 5, -5, -2, 8, -3}, {1, -2, 2, -2, -3, 11}};
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j)
      if (Q[i][j] != 0) {
        qr.push_back(-1);
        q1.push_back(i);
        q2.push_back(j);
        qv.push_back(Q[i][j]);
      }
  const std::vector<double> start = {-1, -1, 3, 1, -3, -1};
  for (bool withStart : {true, false}) {
    SCOPED_TRACE(withStart ? "start point" : "no start point");
    EnvModel em;
    ASSERT_EQ(KXloadLPData(em.model, 1, 6, KX_MIN, 0.0, c.data(), b.data(), "E", 3, beg.data(), nullptr,
                           val.data(), idx.data(), l.data(), u.data()),
              0);
    ASSERT_EQ(KXloadQCData(em.model, static_cast<int>(qv.size()), qr.data(), q1.data(), q2.data(), qv.data()),
              0);
    ASSERT_EQ(KXloadVarType(em.model, "IIIBCC"), 0);
    if (withStart) {
      ASSERT_EQ(KXloadMIPVarStartPoint(em.model, start.data()), 0);
    }
    int st = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = 0;
    std::vector<double> x(6);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, 69.0 / 11.0, 1e-6);
    EXPECT_NEAR(3 * x[0] + 3 * x[3] + x[4], -3, 1e-6);
  }
}

// A column whose lower bound was edited above its upper bound leaves the model
// infeasible, whatever start point the host offers: min x + y with x + y >= 0, x in
// [2, 1] after the edit, y binary.  A start point at x = 2 was once clamped to x = 1,
// whose rows hold, and taken for the optimum 1.
TEST(ApiMipStart, StartPointInCrossedBoundsLeavesTheModelInfeasible) {
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    EnvModel em;
    double c[2] = {1, 1}, b[1] = {0}, l[2] = {0, 0}, u[2] = {1, 1}, a[2] = {1, 1};
    int beg[3] = {0, 1, 2}, rows[2] = {0, 0};
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, 1, 0.0, c, b, "G", 2, beg, nullptr, a, rows, l, u), 0);
    ASSERT_EQ(KXloadVarType(em.model, "CB"), 0);
    int j = 0;
    double two = 2.0;
    ASSERT_EQ(KXmodifyLowerBounds(em.model, 1, &j, &two), 0);
    double x0[2] = {2.0, 0.0};
    if (form == 1) {
      ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    } else if (form == 2) {
      ASSERT_EQ(KXloadMIPVarStartPoint(em.model, x0), 0);
    }
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  }
}
