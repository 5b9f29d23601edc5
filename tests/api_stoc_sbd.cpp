// Stage-block decomposition: KXsolveSBD on the implicit deterministic equivalents of
// the sample programs (the root node as stage 0, each subtree of the root as a further
// stage), the model KXgetSBDModel returns, the refusals and cut limit of method 3, the
// verdicts on sub-problems that no master point (or no resolvable one) makes feasible,
// the duals and reduced costs of a staged program in either sense, and a host's stop
// request during the passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"
#include "stoc_inv3_support.h"
#include "stoc_smps_support.h"

namespace {

using Loader = std::function<void(KXmodel)>;

int stoc_int(KXmodel m, int item, int k) {
  int v = -1;
  EXPECT_EQ(KXgetStocInfo(m, item, k, &v), 0) << item << " " << k;
  return v;
}

// Row and column stages of the implicit equivalent: the root's rows and columns in
// stage 0, those of every node below root child c in stage c.
void subtree_stages(KXmodel m, int rows, int cols, std::vector<int> *rs, std::vector<int> *cs, int *nstages) {
  rs->assign(static_cast<size_t>(rows), -1);
  cs->assign(static_cast<size_t>(cols), -1);
  const int S = stoc_int(m, 2220, -1), T = stoc_int(m, 2222, -1);
  std::vector<int> nodes(static_cast<size_t>(T) + 1);
  *nstages = 1;
  for (int j = 0; j < S; ++j) {
    int len = 0;
    ASSERT_EQ(KXgetNodeListByScenario(m, j, nodes.data(), &len), 0);
    ASSERT_EQ(len, T);
    const int child = nodes[static_cast<size_t>(len) - 2];  // leaf first: the root is last
    *nstages = std::max(*nstages, child + 1);
    for (int i = 0; i < len; ++i) {
      const int k = nodes[static_cast<size_t>(i)], t = stoc_int(m, 2219, k);
      const int stage = t == 0 ? 0 : child;
      const int c0 = stoc_int(m, 2228, k), r0 = stoc_int(m, 2229, k);
      for (int q = 0; q < stoc_int(m, 2242, t); ++q) (*cs)[static_cast<size_t>(c0 + q)] = stage;
      for (int q = 0; q < stoc_int(m, 2243, t); ++q) (*rs)[static_cast<size_t>(r0 + q)] = stage;
    }
  }
}

struct Case {
  const char *name;
  Loader load;
  double optimum;
  int stages;
};

void read_set(KXmodel m, const std::string &stem) { ASSERT_EQ(stocsmps::read_set(m, stem), 0); }

TEST(StocSbd, ImplicitEquivalentsBySubtrees) {
  const std::vector<Case> cases = {
      {"bug", [](KXmodel m) { stocbug::load_program(m); }, 0.5, 3},
      {"inv3", [](KXmodel m) { stocinv3::load(m); }, 8.25, 3},
      {"app0110R", [](KXmodel m) { read_set(m, "app0110R"); }, 44.666666667, 4},
      // A maximising core keeps its sense in the decomposition and in its model.
      {"inv3 max", [](KXmodel m) { stocinv3::load(m, KX_MAX); }, -8.25, 3},
      // The objective constant counts once, in the master.
      {"inv3 constant", [](KXmodel m) { stocinv3::load(m, KX_MIN, 10.0); }, 18.25, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    c.load(em.model);
    ASSERT_FALSE(HasFatalFailure());
    int status = 0, err = -1;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    KXmodel d = KXgetDeteqModel(em.model, 0, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(d, nullptr);
    KXmodel copy = KXcopyModel(d, &err);
    ASSERT_NE(copy, nullptr);
    int rows = 0, cols = 0;
    ASSERT_EQ(KXgetInfo(copy, KX_IINFO_NUM_CONS, &rows), 0);
    ASSERT_EQ(KXgetInfo(copy, KX_IINFO_NUM_VARS, &cols), 0);
    std::vector<int> rs, cs;
    int T = 0;
    subtree_stages(em.model, rows, cols, &rs, &cs, &T);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(T, c.stages);
    status = -1;
    ASSERT_EQ(KXsolveSBD(copy, T, rs.data(), cs.data(), &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(copy, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * std::max(1.0, std::fabs(c.optimum)));
    int iters = -1;
    KXmodel sbd = KXgetSBDModel(copy, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(sbd, nullptr);
    int sense = 0, coreSense = 0;
    ASSERT_EQ(KXgetModelIntParameter(sbd, KX_IPARAM_OBJSENSE, &sense), 0);
    ASSERT_EQ(KXgetModelIntParameter(copy, KX_IPARAM_OBJSENSE, &coreSense), 0);
    EXPECT_EQ(sense, coreSense);
    int st = 0;
    ASSERT_EQ(KXoptimize(sbd, KX_METHOD_AUTO, &st), 0);
    double sobj = 0.0;
    ASSERT_EQ(KXgetInfo(sbd, KX_DINFO_POBJ, &sobj), 0);
    EXPECT_NEAR(sobj, c.optimum, 1e-6 * std::max(1.0, std::fabs(c.optimum)));
    int n = 0, r = 0;
    ASSERT_EQ(KXgetInfo(sbd, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(sbd, KX_IINFO_NUM_CONS, &r), 0);
    EXPECT_EQ(n, cols + T - 1);
    // Rows: the core's, the cuts the run added to the master, one linking row per stage.
    const int cuts = r - rows - (T - 1);
    EXPECT_GT(cuts, 0);
    (void)KXgetStocInfo(copy, 2207, -1, &iters);
    std::printf("[%s] SBD obj %.9g cuts %d simplex iterations %d\n", c.name, obj, cuts, iters);
    EXPECT_EQ(KXdeleteModel(&sbd), 0);
    KXdeleteModel(&copy);
  }
}

// bug's core with its first scenario only: method 3 against method 0, and the cut limit.
void load_one_scenario(KXmodel m) {
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const int rows[] = {1, 2, 3}, cols[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  const double v[] = {1, 1, 0};
  ASSERT_EQ(KXaddScenario(m, 0, -1, 1, 1.0, 3, rows, cols, nullptr, v, KX_REPLACE), 0);
}

// The expected objective of the one-scenario program solved by the default method or,
// with sbd set, by method 3.
void one_scenario_evobj(bool sbd, double *obj) {
  EnvModel em;
  load_one_scenario(em.model);
  if (sbd) {
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 3), 0);
  }
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, obj), 0);
}

TEST(StocSbd, OneScenarioAndCutLimit) {
  double ref = 0.0, obj = 0.0;
  ASSERT_NO_FATAL_FAILURE(one_scenario_evobj(false, &ref));
  ASSERT_NO_FATAL_FAILURE(one_scenario_evobj(true, &obj));
  EXPECT_NEAR(obj, ref, 1e-7);
  EnvModel em;
  load_one_scenario(em.model);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 3), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_SBD_MAXCUTS, 0), 0);
  int status = 0;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_CUT_LIMIT_REACHED);
  double lo = 0.0, up = 0.0;
  (void)KXgetStocInfo(em.model, 2294, -1, &lo);
  (void)KXgetStocInfo(em.model, 2295, -1, &up);
  EXPECT_EQ(lo, -1e30);
  EXPECT_EQ(up, 1e30);
}

// min x + 0.5 y with x + y >= 3 in stage 1, x in [0, 10], y in [0, 1]: the master's
// first point x = 0 leaves the sub-problem infeasible, and a feasibility cut moves x.
TEST(StocSbd, FeasibilityCutFromInfeasibleSubproblem) {
  EnvModel em;
  const double c[] = {1, 0.5}, b[] = {3}, lb[] = {0, 0}, ub[] = {10, 1};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  int status = -1;
  ASSERT_EQ(KXsolveSBD(em.model, 2, rs, cs, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_NEAR(obj, 2.5, 1e-7);
  std::vector<double> x(2);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  EXPECT_NEAR(x[0], 2.0, 1e-7);
  EXPECT_NEAR(x[1], 1.0, 1e-7);
  int err = -1;
  KXmodel sbd = KXgetSBDModel(em.model, &err);
  ASSERT_NE(sbd, nullptr);
  int r = 0;
  ASSERT_EQ(KXgetInfo(sbd, KX_IINFO_NUM_CONS, &r), 0);
  // The core row, at least the feasibility and one optimality cut, the linking row.
  EXPECT_GE(r, 4);
  KXdeleteModel(&sbd);
}

// Programs whose later-stage rows do not depend on the first-stage columns and cannot
// be met: the feasibility cut of that stage has no entries and reads 0 >= v with v > 0.
// The decomposition ends with the infeasible-master code, as the whole program (solved
// directly) is infeasible.
struct InfeasibleStage {
  const char *name;
  int sense, rows, cols, stages;
  std::vector<double> c, b, lb, ub, a;
  std::string types, vtypes;
  std::vector<int> starts, rowIdx, rs, cs;
};

TEST(StocSbd, StageInfeasibleAtEveryMasterPoint) {
  const std::vector<InfeasibleStage> cases = {
      // max -4x - 4y, 4y = -3, x integer in [-1, 2], y in [0, 3]: no stage-0 row.
      {"mip max", KX_MAX, 1, 2, 2, {-4, -4}, {-3}, {-1, 0}, {2, 3}, {4}, "E", "IC", {0, 0, 1}, {0}, {1}, {0, 1}},
      // min x + y, x >= 1 in stage 0, y >= 2 with y in [0, 1] in stage 1.
      {"lp min", KX_MIN, 2, 2, 2, {1, 1}, {1, 2}, {0, 0}, {5, 1}, {1, 1}, "GG", "CC", {0, 1, 2}, {0, 1}, {0, 1},
       {0, 1}},
      // Three stages: x + y >= 1 can be met in stage 1, z <= -1 with z in [0, 4] in stage 2
      // cannot; the first pass also brings the stage-1 cut.
      {"three stages", KX_MIN, 2, 3, 3, {1, 1, 1}, {1, -1}, {0, 0, 0}, {3, 3, 4}, {1, 1, 1}, "GL", "CCC",
       {0, 1, 2, 3}, {0, 0, 1}, {1, 2}, {0, 1, 2}},
  };
  for (const InfeasibleStage &c : cases) {
    SCOPED_TRACE(c.name);
    auto load = [&](KXmodel m) {
      ASSERT_EQ(KXloadLPData(m, c.rows, c.cols, c.sense, 0.0, c.c.data(), c.b.data(), c.types.c_str(),
                             static_cast<int>(c.a.size()), c.starts.data(), nullptr, c.a.data(), c.rowIdx.data(),
                             c.lb.data(), c.ub.data()),
                0);
      ASSERT_EQ(KXloadVarType(m, c.vtypes.c_str()), 0);
    };
    EnvModel direct;
    ASSERT_NO_FATAL_FAILURE(load(direct.model));
    int status = -1;
    ASSERT_EQ(KXsolveMIP(direct.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load(em.model));
    status = -1;
    EXPECT_EQ(KXsolveSBD(em.model, c.stages, c.rs.data(), c.cs.data(), &status), KXERR_NODE_MODEL_INFEASIBLE);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
  }
}

// Sub-problems whose own column bounds cross: no master point makes them feasible, and
// the program (its deterministic equivalent) is infeasible.  The decomposition ends with
// the infeasible-sub-problem code; it must not take the pass that adds no cut for
// convergence and report the master's point as optimal.
struct CrossedStageBound {
  const char *name;
  int bound;     // the column bound the one outcome replaces
  double value;  // the outcome
};

// min x + y with x <= 1 in stage 0 and x + y >= 1 in stage 1, x in [0, 1], y in [0, 2]; one
// scenario whose outcome moves a bound of y across the other.
void load_crossed_bound(KXmodel m, const CrossedStageBound &c) {
  const double cost[] = {1, 1}, b[] = {1, 1}, lb[] = {0, 0}, ub[] = {1, 2};
  const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
  const double a[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, cost, b, "LG", 3, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {1.0};
  ASSERT_EQ(KXaddDiscreteIndep(m, c.bound, 1, -1, 1, p, &c.value, KX_REPLACE), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_CALC_EVPI, 0), 0);
}

TEST(StocSbd, CrossedBoundsOfAStageAreInfeasible) {
  const CrossedStageBound cases[] = {
      {"upper bound below the lower", KX_ROW_UPPER_BOUND, -1.0},
      {"lower bound above the upper", KX_ROW_LOWER_BOUND, 3.0},
  };
  for (const CrossedStageBound &c : cases) {
    SCOPED_TRACE(c.name);
    for (int method : {0, 3}) {
      SCOPED_TRACE(method);
      EnvModel em;
      ASSERT_NO_FATAL_FAILURE(load_crossed_bound(em.model, c));
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
      int status = -1;
      const int rc = KXsolveSP(em.model, &status);
      if (method == 0) {
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
        continue;
      }
      EXPECT_EQ(rc, KXERR_NODE_MODEL_INFEASIBLE);
      EXPECT_NE(status, KX_STATUS_OPTIMAL);
      EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
    }
  }
  // The same through KXsolveSBD in three stages: x + y >= 1 in stage 1 can be met, z in
  // [2, 1] of stage 2 (with x + z >= 0) cannot.
  EnvModel em;
  const double cost[] = {1, 1, 1}, b[] = {1, 0}, lb[] = {0, 0, 2}, ub[] = {3, 3, 1};
  const int starts[] = {0, 2, 3, 4}, rows[] = {0, 1, 0, 1};
  const double a[] = {1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(em.model, 2, 3, KX_MIN, 0.0, cost, b, "GG", 4, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1, 2}, cs[] = {0, 1, 2};
  int status = -1;
  EXPECT_EQ(KXsolveSBD(em.model, 3, rs, cs, &status), KXERR_NODE_MODEL_INFEASIBLE);
  EXPECT_NE(status, KX_STATUS_OPTIMAL);
  EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
}

// min -x0 + 3 x1 - 4 x2 + 3 x3 with x2 integer in [-1, 0], x0 <= 1, x1 >= -1, stage 0:
// 2 x1 <= -1; stage 1: x2 + 3 x3 = -4, 4 x0 + x2 + x3 = -3 with x3 in [-2, -1].  The
// first master point x0 = 1 leaves the sub-problem infeasible; its feasibility cut
// -4 x0 - 2/3 x2 >= 5/3 makes x0 = -5/12 optimal, a point the integer master solve may
// return off by a few 1e-8, so that the sub-problem stays infeasible by less than the
// master resolves.  The run must end on its own, solved or as a numerical failure,
// and not repeat the same cut until the cut limit.
TEST(StocSbd, RepeatedFeasibilityCutEndsTheRun) {
  EnvModel em;
  const double c[] = {-1, 3, -4, 3}, b[] = {-1, -4, -3}, lb[] = {-1e30, -1, -1, -2}, ub[] = {1, 1e30, 0, -1};
  const int starts[] = {0, 1, 2, 4, 6}, rows[] = {2, 0, 1, 2, 1, 2};
  const double a[] = {4, 2, 1, 1, 3, 1};
  ASSERT_EQ(KXloadLPData(em.model, 3, 4, KX_MIN, 0.0, c, b, "LEE", 6, starts, nullptr, a, rows, lb, ub), 0);
  ASSERT_EQ(KXloadVarType(em.model, "CCIC"), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_SBD_MAXCUTS, 100), 0);
  const int rs[] = {0, 1, 1}, cs[] = {0, 0, 0, 1};
  int status = -1;
  const int rc = KXsolveSBD(em.model, 2, rs, cs, &status);
  EXPECT_NE(rc, KXERR_CUT_LIMIT_REACHED);
  if (rc == 0) {
    // x0 = -5/12, x1 = -1, x2 = 0, x3 = -4/3.
    double obj = 0.0;
    std::vector<double> x(4);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, -79.0 / 12.0, 1e-6);
  } else {
    EXPECT_EQ(rc, KXERR_NODE_MODEL_NUMERICAL_PROBLEMS);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
  }
}

// A three-stage program cut into stage blocks, in both senses: min (max the negation)
// x + 2y + 3z with x + y >= 4 in stage 1, x + z >= 5 in stage 2, x in [0, 3], y and z in
// [0, 10].  The optimum x = 3, y = 1, z = 2 is not degenerate, so the duals (2 and 3)
// and the reduced cost of x (-4) are unique; a maximising program reports them in its
// own sense, with the signs the simplex gives the same model.
TEST(StocSbd, DualsAndReducedCostsKeepTheProgramsSense) {
  for (int sense : {KX_MIN, KX_MAX}) {
    SCOPED_TRACE(sense);
    const double s = sense == KX_MIN ? 1.0 : -1.0;
    const double c[] = {s, 2 * s, 3 * s}, b[] = {4, 5}, lb[] = {0, 0, 0}, ub[] = {3, 10, 10};
    const int starts[] = {0, 2, 3, 4}, rows[] = {0, 1, 0, 1};
    const double a[] = {1, 1, 1, 1};
    const int rs[] = {1, 2}, cs[] = {0, 1, 2};
    EnvModel em;
    ASSERT_EQ(KXloadLPData(em.model, 2, 3, sense, 0.0, c, b, "GG", 4, starts, nullptr, a, rows, lb, ub), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSBD(em.model, 3, rs, cs, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 11 * s, 1e-7);
    std::vector<double> x(3), d(3), y(2), sl(2);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(em.model, d.data()), 0);
    ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
    ASSERT_EQ(KXgetSlacks(em.model, sl.data()), 0);
    const double wantX[] = {3, 1, 2}, wantD[] = {-4 * s, 0, 0}, wantY[] = {2 * s, 3 * s};
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(x[static_cast<size_t>(j)], wantX[j], 1e-7) << "column " << j;
      EXPECT_NEAR(d[static_cast<size_t>(j)], wantD[j], 1e-7) << "column " << j;
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(y[static_cast<size_t>(i)], wantY[i], 1e-7) << "row " << i;
      EXPECT_NEAR(sl[static_cast<size_t>(i)], 0.0, 1e-7) << "row " << i;
    }
    // The same signs as the simplex on the same model.
    EnvModel lp;
    ASSERT_EQ(KXloadLPData(lp.model, 2, 3, sense, 0.0, c, b, "GG", 4, starts, nullptr, a, rows, lb, ub), 0);
    ASSERT_EQ(KXoptimize(lp.model, 0, &status), 0);
    std::vector<double> d2(3), y2(2);
    ASSERT_EQ(KXgetReducedCosts(lp.model, d2.data()), 0);
    ASSERT_EQ(KXgetDualSolution(lp.model, y2.data()), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(d[static_cast<size_t>(j)], d2[static_cast<size_t>(j)], 1e-7) << "column " << j;
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(y[static_cast<size_t>(i)], y2[static_cast<size_t>(i)], 1e-7) << "row " << i;
  }
}

// Two-stage programs whose stage-0 column x has an infinite bound that the objective
// pulls on, and one stage-1 row a x + y (type) b.  The master's infinite bounds are cut
// back for its solves, so its point lands on the cut-back bound; the run must not
// report that point as optimal when the simplex finds the program unbounded.  The
// bounded cases: x costs 1 and y in [0, 1] meets x + y >= 1 alone (optimum -1 at
// x = 0, y = 1); and min -x + y with y - x >= -5, where every x >= 5 with y = x - 5 is
// optimal (value -5), so a master point on the cut-back bound is an optimum.
struct LeaningCase {
  const char *name;
  int sense;
  double cx, lbx, ubx, cy, uby, ax;
  char type;
  double b;
  bool unbounded;
};

TEST(StocSbd, MasterOnATruncatedBoundIsNoOptimum) {
  const LeaningCase cases[] = {
      {"min -x, x >= 0", KX_MIN, -1.0, 0.0, 1e30, -1.0, 1.0, 1.0, 'G', 1.0, true},
      {"max x, x >= 0", KX_MAX, 1.0, 0.0, 1e30, 1.0, 1.0, 1.0, 'G', 1.0, true},
      {"min x, x <= 0", KX_MIN, 1.0, -1e30, 0.0, -1.0, 1.0, 1.0, 'L', 1.0, true},
      {"bounded", KX_MIN, 1.0, 0.0, 1e30, -1.0, 1.0, 1.0, 'G', 1.0, false},
      {"optimal along x", KX_MIN, -1.0, 0.0, 1e30, 1.0, 1e30, -1.0, 'G', -5.0, false},
  };
  for (const LeaningCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Columns x (stage 0) and y (stage 1).
    const double cost[] = {c.cx, c.cy}, b[] = {c.b};
    const double lb[] = {c.lbx, 0.0}, ub[] = {c.ubx, c.uby}, a[] = {c.ax, 1.0};
    const int starts[] = {0, 1, 2}, rows[] = {0, 0};
    const char types[] = {c.type, '\0'};
    auto load = [&](KXmodel m) {
      ASSERT_EQ(KXloadLPData(m, 1, 2, c.sense, 0.0, cost, b, types, 2, starts, nullptr, a, rows, lb, ub), 0);
    };
    EnvModel lp;
    ASSERT_NO_FATAL_FAILURE(load(lp.model));
    int status = -1;
    ASSERT_EQ(KXoptimize(lp.model, 0, &status), 0);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load(em.model));
    const int rs[] = {1}, cs[] = {0, 1};
    int sbdStatus = -1;
    const int rc = KXsolveSBD(em.model, 2, rs, cs, &sbdStatus);
    if (c.unbounded) {
      ASSERT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
      EXPECT_EQ(rc, KXERR_NODE_MODEL_UNBOUNDED);
      EXPECT_NE(sbdStatus, KX_STATUS_OPTIMAL);
      EXPECT_NE(sbdStatus, KX_STATUS_BASIC_OPTIMAL);
    } else {
      ASSERT_EQ(rc, 0);
      EXPECT_TRUE(sbdStatus == KX_STATUS_OPTIMAL || sbdStatus == KX_STATUS_BASIC_OPTIMAL) << sbdStatus;
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, c.b == 1.0 ? -1.0 : -5.0, 1e-7);
    }
  }
}


// The same with an integer stage-0 column x, so that the master is solved as a MIP and
// has no reduced costs of its own: x in [0, inf), y in [0, 1], stage-1 row x + y >= b.
// The objective pulls x upwards in the first two programs (unbounded); in the last one
// x costs 1 and must reach b - 1 = 0.5, so the optimum is x = 1, y = 1, value 0 (the
// relaxation would give -0.5).
struct IntegerLeaningCase {
  const char *name;
  int sense;
  double cx, cy;
  bool unbounded;
};

TEST(StocSbd, MipMasterOnATruncatedBoundIsNoOptimum) {
  const IntegerLeaningCase cases[] = {
      {"min -x - y", KX_MIN, -1.0, -1.0, true},
      {"max x + y", KX_MAX, 1.0, 1.0, true},
      {"bounded", KX_MIN, 1.0, -1.0, false},
  };
  for (const IntegerLeaningCase &c : cases) {
    SCOPED_TRACE(c.name);
    const double cost[] = {c.cx, c.cy}, b[] = {c.unbounded ? 1.0 : 1.5};
    const double lb[] = {0.0, 0.0}, ub[] = {1e30, 1.0}, a[] = {1.0, 1.0};
    const int starts[] = {0, 1, 2}, rows[] = {0, 0};
    auto load = [&](KXmodel m) {
      ASSERT_EQ(KXloadLPData(m, 1, 2, c.sense, 0.0, cost, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
      ASSERT_EQ(KXloadVarType(m, "IC"), 0);
    };
    EnvModel mip;
    ASSERT_NO_FATAL_FAILURE(load(mip.model));
    int status = -1;
    const int mrc = KXsolveMIP(mip.model, &status);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load(em.model));
    const int rs[] = {1}, cs[] = {0, 1};
    int sbdStatus = -1;
    const int rc = KXsolveSBD(em.model, 2, rs, cs, &sbdStatus);
    if (c.unbounded) {
      EXPECT_TRUE(mrc != 0 || status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
      EXPECT_EQ(rc, KXERR_NODE_MODEL_UNBOUNDED);
      EXPECT_NE(sbdStatus, KX_STATUS_OPTIMAL);
      EXPECT_NE(sbdStatus, KX_STATUS_BASIC_OPTIMAL);
    } else {
      ASSERT_EQ(mrc, 0);
      ASSERT_EQ(rc, 0);
      EXPECT_TRUE(sbdStatus == KX_STATUS_OPTIMAL || sbdStatus == KX_STATUS_BASIC_OPTIMAL) << sbdStatus;
      double obj = 1.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
      EXPECT_NEAR(obj, 0.0, 1e-7);
      double x[2] = {0.0, 0.0};
      ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x), 0);
      EXPECT_NEAR(x[0], 1.0, 1e-7);
    }
  }
}

// KXsolveSBD without stage arrays splits a MIP into its integer columns (the master) and
// its continuous ones.  min 0.25 x0 - x1 - 0.75 x2 + 0.75 x3 with x0 integer, 4 x0 >= 3,
// 2 x0 - 4 x1 - 3 x2 - x3 >= -11, x1 + 2 x2 - x3 = 5.25, x2 <= 15: the first cut makes
// the master's x0 (free upwards) worth -0.25 a unit, so its next point lies on the
// truncated bound; the optimum is -4 at x = (5, 5.25, 0, 0).  The run ended with 2009
// when the split left the master's infinite bounds untruncated.  min -x - y with x
// integer free upwards, y in [0, 1] and x + y >= 1 (and its max form) is unbounded.
TEST(StocSbd, MipSplitMasterCutsAtItsTruncatedBounds) {
  {
    const double c[] = {0.25, -1, -0.75, 0.75}, b[] = {3, -11, 5.25}, lb[] = {0, 0, 0, 0},
                 ub[] = {1e30, 1e30, 15, 1e30};
    const int starts[] = {0, 2, 4, 6, 8}, rows[] = {0, 1, 1, 2, 1, 2, 1, 2};
    const double a[] = {4, 2, -4, 1, -3, 2, -1, -1};
    EnvModel em;
    ASSERT_EQ(KXloadLPData(em.model, 3, 4, KX_MIN, 0.0, c, b, "GGE", 8, starts, nullptr, a, rows, lb, ub), 0);
    ASSERT_EQ(KXloadVarType(em.model, "ICCC"), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x[4] = {0, 0, 0, 0};
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, -4.0, 1e-7);
    ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x), 0);
    const double want[] = {5, 5.25, 0, 0};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], want[j], 1e-7) << j;
  }
  for (int sense : {KX_MIN, KX_MAX}) {
    SCOPED_TRACE(sense);
    const double c[] = {-1.0 * sense, -1.0 * sense}, b[] = {1}, lb[] = {0, 0}, ub[] = {1e30, 1}, a[] = {1, 1};
    const int starts[] = {0, 1, 2}, rows[] = {0, 0};
    EnvModel em;
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, sense, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
    int status = -1;
    EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), KXERR_NODE_MODEL_UNBOUNDED);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
  }
}

}  // namespace

namespace {

using kxtest::StopFrom;
using kxtest::stop_from;

// min sum x_k + 0.5 sum y_k with x_{k-1} + y_k >= 3 + 0.3k in stage k (k = 1..3),
// x in [0, 10], y in [0, 1]: optimum 9.3.  The master's first point x = 0 leaves every
// sub-problem infeasible, so the passes solve them in phase-one form and then normal.
int three_stages_with_stop(StopFrom *stop, int *status, double *obj) {
  EnvModel em;
  const int K = 3;
  std::vector<double> c, lb(2 * K, 0.0), ub, b, a(2 * K, 1.0);
  std::vector<int> beg, row, rs, cs;
  for (int j = 0; j < 2 * K; ++j) {
    c.push_back(j < K ? 1.0 : 0.5);
    ub.push_back(j < K ? 10.0 : 1.0);
    cs.push_back(j < K ? 0 : j - K + 1);
    beg.push_back(j);
    row.push_back(j < K ? j : j - K);
  }
  beg.push_back(2 * K);
  for (int k = 1; k <= K; ++k) {
    b.push_back(3.0 + 0.3 * k);
    rs.push_back(k);
  }
  EXPECT_EQ(KXloadLPData(em.model, K, 2 * K, KX_MIN, 0.0, c.data(), b.data(), "GGG", 2 * K, beg.data(), nullptr,
                         a.data(), row.data(), lb.data(), ub.data()),
            0);
  EXPECT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  EXPECT_EQ(KXsetCallback(em.model, stop_from, stop), 0);
  const int rc = KXsolveSBD(em.model, K + 1, rs.data(), cs.data(), status);
  *obj = 0.0;
  if (rc == 0) {
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, obj), 0);
  }
  return rc;
}

// A stop request during a sub-problem's solve was dropped with the sub-problem's
// failure (it only contributes no cut): the passes went on asking the callback, and the
// run ended optimal, or with 2009 when the interrupted sub-problem had left no
// solution.  The stop ends the run within the solve that received it.
TEST(StocSbd, StopRequestDuringSubproblemSolveEndsTheRun) {
  StopFrom free;
  int status = 0;
  double obj = 0.0;
  ASSERT_EQ(three_stages_with_stop(&free, &status, &obj), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(obj, 9.3, 1e-7);
  ASSERT_GT(free.calls, 40);
  for (const double part : {0.3, 0.45, 0.6, 0.75, 0.9, 1.0}) {
    StopFrom stop;
    stop.from = static_cast<int>(part * free.calls);
    SCOPED_TRACE(stop.from);
    EXPECT_EQ(three_stages_with_stop(&stop, &status, &obj), KXERR_USER_INTERRUPT);
    EXPECT_LE(stop.afterStop, 5);
  }
}

}  // namespace
