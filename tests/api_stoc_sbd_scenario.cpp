// Stage-block decomposition through KXsolveSP decomposes the program's one scenario,
// not the core: whatever the benchmark scenario, and also when the program is solved
// again (the benchmark's model then exists, and no scenario is applied on the way), and
// KXsolveSBD solves the model's current data after an edit.  On a model that carries a
// stochastic program of the host's, KXsolveSBD decomposes the deterministic model and
// leaves the host's program as it was; a model with stochastic options only keeps the
// run's record, from which KXgetSBDModel builds its model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min x + 0.5 y with x <= 10 in stage 0 and x + y >= d in stage 1, x in [0, 10] and y in
// [0, 1]; the core holds d = 3, the one scenario d = 5: x = 4, y = 1 and 4.5 (the core
// alone gives 2.5).
void load_program(KXmodel m, const std::vector<double> &p, const std::vector<double> &d) {
  const double c[] = {1, 0.5}, b[] = {10, 3}, lb[] = {0, 0}, ub[] = {10, 1};
  const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
  const double a[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LG", 3, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, static_cast<int>(d.size()), p.data(), d.data(), KX_REPLACE), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_CALC_EVPI, 0), 0);
}

void load_one_scenario(KXmodel m) { load_program(m, {1.0}, {5.0}); }

struct SolveRun {
  const char *name;
  int benchmark;             // KX_IPARAM_STOC_BENCHMARK_SCEN; 1 leaves the default
  std::vector<int> methods;  // solves in turn; each must give the scenario's optimum
};

TEST(StocSbdScenario, TheScenarioIsDecomposedInEverySolve) {
  const SolveRun runs[] = {
      {"again", 1, {3, 3, 3}},
      {"after the equivalent", 1, {0, 3}},
      {"after nested Benders", 1, {1, 3}},
      {"without a benchmark", -5, {3}},
      {"core values as benchmark", -1, {3, 3}},
  };
  for (const SolveRun &r : runs) {
    SCOPED_TRACE(r.name);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_one_scenario(em.model));
    if (r.benchmark != 1) {
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, r.benchmark), 0);
    }
    for (size_t k = 0; k < r.methods.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, r.methods[k]), 0);
      int status = -1;
      ASSERT_EQ(KXsolveSP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0, x[2] = {-1, -1};
      ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
      EXPECT_NEAR(obj, 4.5, 1e-9);
      ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
      EXPECT_NEAR(x[0], 4.0, 1e-9);
      EXPECT_NEAR(x[1], 1.0, 1e-9);
    }
  }
}

// KXsolveSBD on a model whose right-hand side changed after the first solve: min x +
// 0.5 y, x + y >= 3 (then 4) in stage 1, x in [0, 10], y in [0, 1]; 2.5, then 3.5 with
// x = 3 (the second solve gave 2.5 again).
TEST(StocSbdScenario, StagedSolveAfterAnEdit) {
  EnvModel em;
  const double c[] = {1, 0.5}, b[] = {3}, lb[] = {0, 0}, ub[] = {10, 1};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  for (double d : {3.0, 4.0}) {
    SCOPED_TRACE(d);
    const int row[] = {0};
    ASSERT_EQ(KXmodifyRHS(em.model, 1, row, &d), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSBD(em.model, 2, rs, cs, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0, x[2] = {-1, -1};
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, d - 0.5, 1e-9);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
    EXPECT_NEAR(x[0], d - 1.0, 1e-9);
  }
}

// The stages of the program above given to KXsolveSBD as arrays, or as the model's
// staged block structure (no arrays).
void load_stage_blocks(KXmodel m) {
  const int rb[] = {0, 1}, cb[] = {0, 1};
  ASSERT_EQ(KXloadBlockStructure(m, 2, rb, cb, KX_DECOMP_STAGED), 0);
}
int solve_sbd(KXmodel m, bool byBlocks, int *status) {
  const int rs[] = {0, 1}, cs[] = {0, 1};
  return byBlocks ? KXsolveSBD(m, 2, nullptr, nullptr, status) : KXsolveSBD(m, 2, rs, cs, status);
}

// Edits of min x + c_y y, x <= 10 (stage 0), x + y >= d (stage 1), x in [0, u_x], y in
// [l_y, 1] between staged solves, in turn; each solve decomposes the model as it is
// then, and the one-scenario program holds one event however often it was solved.
// Before, the second and later solves decomposed the first solve's copy of the model
// (2.5 at x = 2 each time, but for the right-hand side, which an event carries) and
// added one more event per solve.
TEST(StocSbdScenario, EveryStagedSolveDecomposesTheCurrentModel) {
  struct Edit {
    const char *name;
    int what;  // 0 none, 1 cost of y, 2 lower bound of y, 3 upper bound of x, 4 d
    double value;
    int rc;
    double obj, x, y;
  };
  const Edit edits[] = {
      {"as loaded", 0, 0.0, 0, 2.5, 2.0, 1.0},
      {"c_y = 3", 1, 3.0, 0, 3.0, 3.0, 0.0},
      {"l_y = 1", 2, 1.0, 0, 5.0, 2.0, 1.0},
      {"u_x = 1", 3, 1.0, KXERR_NODE_MODEL_INFEASIBLE, 0.0, 0.0, 0.0},
      {"u_x = 10 again", 3, 10.0, 0, 5.0, 2.0, 1.0},
      {"d = 5", 4, 5.0, 0, 7.0, 4.0, 1.0},
      {"c_y = 0.5 again", 1, 0.5, 0, 4.5, 4.0, 1.0},
  };
  for (bool byBlocks : {false, true}) {
    SCOPED_TRACE(byBlocks ? "block structure" : "stage arrays");
    EnvModel em;
    const double c[] = {1, 0.5}, b[] = {10, 3}, lb[] = {0, 0}, ub[] = {10, 1};
    const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
    const double a[] = {1, 1, 1};
    ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, "LG", 3, starts, nullptr, a, rows, lb, ub), 0);
    if (byBlocks) {
      ASSERT_NO_FATAL_FAILURE(load_stage_blocks(em.model));
    }
    for (const Edit &e : edits) {
      SCOPED_TRACE(e.name);
      const int y[] = {1}, x[] = {0}, row[] = {1};
      switch (e.what) {
        case 1: ASSERT_EQ(KXmodifyObjective(em.model, 1, y, &e.value), 0); break;
        case 2: ASSERT_EQ(KXmodifyLowerBounds(em.model, 1, y, &e.value), 0); break;
        case 3: ASSERT_EQ(KXmodifyUpperBounds(em.model, 1, x, &e.value), 0); break;
        case 4: ASSERT_EQ(KXmodifyRHS(em.model, 1, row, &e.value), 0); break;
        default: break;
      }
      int status = -1;
      const int rc = solve_sbd(em.model, byBlocks, &status);
      EXPECT_EQ(rc, e.rc);
      int events = -1;
      ASSERT_EQ(KXgetStocInfo(em.model, 2278, -1, &events), 0);
      EXPECT_EQ(events, 1);
      if (rc || e.rc) continue;
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0, v[2] = {-1, -1};
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, e.obj, 1e-9);
      ASSERT_EQ(KXgetPrimalSolution(em.model, v), 0);
      EXPECT_NEAR(v[0], e.x, 1e-9);
      EXPECT_NEAR(v[1], e.y, 1e-9);
    }
  }
}

// The program above, and one with d = 3 or 5 at probability 1/2 each (x >= 4 for both:
// x = 4, y = 0 or 1, 4.25).  KXsolveSBD decomposes the deterministic model (d = 3: x = 2,
// y = 1, 2.5); before, it added one-outcome events holding the core's d to the host's
// program, whose next KXsolveSP then gave 2.5 (and the two-outcome program failed with
// 2335 in KXsolveSBD).
TEST(StocSbdScenario, StagedSolveKeepsTheHostsProgram) {
  struct Program {
    const char *name;
    std::vector<double> p, d;
    double expected;
  };
  const Program programs[] = {{"one outcome", {1.0}, {5.0}, 4.5}, {"two outcomes", {0.5, 0.5}, {3.0, 5.0}, 4.25}};
  for (const Program &pr : programs)
    for (int run = 0; run < 4; ++run) {
      const bool solvedFirst = (run & 1) != 0, byBlocks = (run & 2) != 0;
      SCOPED_TRACE(std::string(pr.name) + (solvedFirst ? ", solved first" : "") + (byBlocks ? ", blocks" : ""));
      EnvModel em;
      ASSERT_NO_FATAL_FAILURE(load_program(em.model, pr.p, pr.d));
      if (byBlocks) {
      ASSERT_NO_FATAL_FAILURE(load_stage_blocks(em.model));
    }
      double obj = 0.0;
      int status = -1;
      if (solvedFirst) {
        ASSERT_EQ(KXsolveSP(em.model, &status), 0);
        ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
        EXPECT_NEAR(obj, pr.expected, 1e-9);
      }
      for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(solve_sbd(em.model, byBlocks, &status), 0);
        EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        double x[2] = {-1, -1};
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
        EXPECT_NEAR(obj, 2.5, 1e-9);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
        EXPECT_NEAR(x[0], 2.0, 1e-9);
        EXPECT_NEAR(x[1], 1.0, 1e-9);
      }
      ASSERT_EQ(KXsolveSP(em.model, &status), 0);
      ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
      EXPECT_NEAR(obj, pr.expected, 1e-9);
      double nscen = 0.0;
      ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_NUM_SCENARIOS, -1, &nscen), 0);
      EXPECT_EQ(nscen, static_cast<double>(pr.d.size()));
    }
}

// KXgetSBDModel after KXsolveSBD on a model that carried stochastic options only: set by
// the host before the solve, or by the two-stage integer path itself (its objective
// cut).  Such a record is no program to keep aside; it was, and the run's record went
// with the guard, so that the SBD model was refused (2010, no run) after a solved run.
// Programs: min x + 0.5 y, x <= 10 (stage 0), x + y >= d (stage 1), y in [0, 1]; x in
// [0, 10] continuous with d = 3 (2.5), or integer with d = 2.5 (x = 2, y = 0.5, 2.25).
TEST(StocSbdScenario, SbdModelAfterAStagedSolveOfAModelWithOptions) {
  struct Run {
    const char *name;
    bool integer, byBlocks, hostOption;
    double optimum;
  };
  const Run runs[] = {
      {"stage arrays, host option", false, false, true, 2.5},
      {"block structure, host option", false, true, true, 2.5},
      {"integer split", true, true, false, 2.25},
      {"integer split, host option", true, true, true, 2.25},
  };
  for (const Run &r : runs) {
    SCOPED_TRACE(r.name);
    EnvModel em;
    const double c[] = {1, 0.5}, b[] = {10, r.integer ? 2.5 : 3.0}, lb[] = {0, 0}, ub[] = {10, 1};
    const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
    const double a[] = {1, 1, 1};
    ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, "LG", 3, starts, nullptr, a, rows, lb, ub), 0);
    if (r.integer) {
      ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
    } else if (r.byBlocks) {
      ASSERT_NO_FATAL_FAILURE(load_stage_blocks(em.model));
    }
    if (r.hostOption) {
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_SBD_MAXCUTS, 50), 0);
    }
    int status = -1;
    ASSERT_EQ(solve_sbd(em.model, r.byBlocks, &status), 0);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, r.integer ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, r.optimum, 1e-9);
    int err = -1;
    KXmodel sbd = KXgetSBDModel(em.model, &err);
    EXPECT_EQ(err, 0);
    if (!sbd) {
      ADD_FAILURE() << "no SBD model";
      continue;
    }
    int st = -1;
    double sobj = 0.0;
    if (r.integer) {
      ASSERT_EQ(KXsolveMIP(sbd, &st), 0);
      ASSERT_EQ(KXgetInfo(sbd, KX_DINFO_MIP_OBJ, &sobj), 0);
    } else {
      ASSERT_EQ(KXoptimize(sbd, KX_METHOD_AUTO, &st), 0);
      ASSERT_EQ(KXgetInfo(sbd, KX_DINFO_POBJ, &sobj), 0);
    }
    EXPECT_NEAR(sobj, r.optimum, 1e-7);
    EXPECT_EQ(KXdeleteModel(&sbd), 0);
    if (r.hostOption) {
      int cuts = 0;
      ASSERT_EQ(KXgetModelStocIntParameter(em.model, KX_IPARAM_STOC_SBD_MAXCUTS, &cuts), 0);
      EXPECT_EQ(cuts, 50);
    }
  }
}

}  // namespace
