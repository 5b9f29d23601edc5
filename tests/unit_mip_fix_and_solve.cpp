// The fix-and-solve framework, its guided dive and its column rules on small hand
// models at the root: the incumbents a run reaches, the row or bound it leaves, and the
// node it puts back on every way out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/workspace.h"
#include "mip/heur/dive_rules.h"
#include "mip/heur/fix_and_solve.h"
#include "mip/heur/fix_and_solve_run.h"
#include "mip/heur/tree_fixing.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::NodeState;
using miptest::offer;

namespace {

// The root of the loaded model as the driver runs it.
void root_of_loaded(MipWork &w) { w.run_loaded_root(); }

void root(MipWork &w, const kxtest::DenseLp &lp, const std::string &types, int heuLevel) {
  ASSERT_EQ(w.load(lp, types), 0);
  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, heuLevel);
  root_of_loaded(w);
}


// The outputs of one run and its configuration with the scheduler's defaults.
struct FsRun {
  std::vector<double> dwork;
  std::vector<int> iwork, iwork2;
  CutStats stats{};
  int cuts = 0, status = 0, fixed = 0, progress = 0, diveStop = 0, stop = 0, noPoint = 0, incomplete = 0;
  int target = 0, setRule = 0, runs = 0, backtracks = 0;
  FixSolveConfig cfg{};
  explicit FsRun(BnbContext *c) {
    const int n = c->lpdata.nCols, m = c->lpdata.nRows;
    dwork.assign(static_cast<size_t>(3 * n + m) + 8, 0.0);
    iwork.assign(static_cast<size_t>(4 * (n + m)) + 256, 0);
    iwork2.assign(static_cast<size_t>(c->ipdata.nIntCols) + 1, 0);
    target = c->ipdata.nIntCols;
    cfg.context = c;
    cfg.dwork = dwork.data();
    cfg.iwork = iwork.data();
    cfg.dworkSize = static_cast<int>(dwork.size());
    cfg.iworkSize = static_cast<int>(iwork.size());
    cfg.cutsAdded = &cuts;
    cfg.cutLimit = 10;
    cfg.candidateLimit = -1;
    cfg.lpLive = 1;
    cfg.timeFactor = 1;
    cfg.fracTol = 0.001;
    cfg.status = &status;
    cfg.fixedOut = &fixed;
    cfg.cutStats = &stats;
    cfg.progressOut = &progress;
    cfg.diveStopOut = &diveStop;
    cfg.stopFlag = &stop;
    cfg.noPointOut = &noPoint;
    cfg.incompleteOut = &incomplete;
    cfg.target = &target;
    cfg.setRuleOut = &setRule;
    cfg.runCount = &runs;
    cfg.backtrackCount = &backtracks;
    cfg.iwork2 = iwork2.data();
  }
};

// min -x0 - 0.5 x1 - 2 y, x0 + x1 + y <= 4, y <= 3.5, x binary, y integer in [0, 10]:
// the relaxation sits at x = (0.5, 0), y = 3.5; the optimum -7 at x0 = 1, y = 3.
kxtest::DenseLp genint_model() {
  return miptest::rows({{1, 1, 1}, {0, 0, 1}}, "LL", {4, 3.5}, {-1, -0.5, -2}, {0, 0, 0}, {1, 1, 10});
}

}  // namespace

// The incumbent-agreement run fixes x1 = 0 (where the relaxation and the incumbent
// agree), its sub-MIP reaches the optimum, and the settled neighbourhood becomes the
// bound x1 >= 1 when rows may be added; otherwise the node comes back unchanged.
TEST(FixAndSolve, AgreementRunReachesTheOptimumAndCutsOffItsNeighbourhood) {
  for (int cutLimit : {0, 10}) {
    MipWork w;
    root(w, genint_model(), "BBI", 0);
    BnbContext &c = *w.ctx;
    offer(w, {0, 0, 3});
    const NodeState before = NodeState::of(w);
    FsRun r(&c);
    r.cfg.rins = 2;
    r.cfg.cutLimit = cutLimit;
    const int res = heu_fix_and_solve(r.cfg);
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(c.incumbent_obj, -7.0, 1e-9) << cutLimit;
    EXPECT_EQ(r.runs, 1);
    NodeState after = NodeState::of(w);
    if (cutLimit == 0) {
      EXPECT_EQ(res, 1);
      after.expect_equal(before, "no rows allowed");
    } else {
      EXPECT_EQ(res, 2);
      EXPECT_EQ(after.lo[1], 1);
      EXPECT_EQ(w.m->padL[1], 1.0);
      after.lo[1] = before.lo[1];
      after.l[1] = before.l[1];
      after.expect_equal(before, "bound added");
    }
  }
}

// Early ways out change nothing but the run counter: an incumbent-agreement run
// without an incumbent, and too small an int work area (one int short).
TEST(FixAndSolve, EarlyReturnsLeaveTheNodeAlone) {
  MipWork w;
  root(w, genint_model(), "BBI", 0);
  BnbContext &c = *w.ctx;
  const NodeState before = NodeState::of(w);
  int pool = 0;
  pool_get_count(w.m, &pool, nullptr);
  const int need = 2 * (c.lpdata.nCols + c.lpdata.nRows + pool) + 2;
  struct Case {
    int rins, iworkSize, runs;
  };
  for (const Case &k : {Case{2, need, 0}, Case{0, need - 1, 1}}) {
    FsRun r(&c);
    r.cfg.rins = k.rins;
    r.cfg.iworkSize = k.iworkSize;
    EXPECT_EQ(heu_fix_and_solve(r.cfg), 0);
    EXPECT_EQ(r.runs, k.runs);
    EXPECT_EQ(r.status, 0);
    NodeState::of(w).expect_equal(before, "early return");
  }
}

// Every configuration the scheduler uses puts bounds, types, heuristic level and rows
// back on benchmark models (rows only grow by "HEU" rows), and never reports a better
// incumbent than the known optimum.
TEST(FixAndSolve, ConfigurationsPutTheNodeBackOnBenchmarkModels) {
  const char *dataDir = std::getenv("KAVOR_DATA_DIR");
  if (!dataDir || !*dataDir) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  struct Model {
    const char *name;
    double optimum;
  };
  struct Config {
    int retry, fixLevel, structural, rins, lpLive;
  };
  const Config configs[] = {{1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 0, 0}, {1, 0, 0, 2, 1}, {1, 2, 0, 0, 0}};
  for (const Model &mod : {Model{"p0033", 3089.0}, Model{"p0201", 7615.0}}) {
    MipWork w;
    ASSERT_EQ(KXreadMPSFile(w.m, (std::string(dataDir) + "/mip/" + mod.name + ".mps").c_str(), 0), 0);
    root_of_loaded(w);
    BnbContext &c = *w.ctx;
    for (const Config &k : configs) {
      const NodeState before = NodeState::of(w);
      FsRun r(&c);
      r.cfg.retry = k.retry;
      r.cfg.fixLevel = k.fixLevel;
      r.cfg.structural = k.structural;
      r.cfg.rins = k.rins;
      r.cfg.lpLive = k.lpLive;
      const int res = heu_fix_and_solve(r.cfg);
      EXPECT_EQ(r.status, 0) << mod.name;
      EXPECT_LE(res, 2);
      NodeState after = NodeState::of(w);
      if (res == 2 || res == -2) {
        // A bound of a settled neighbourhood may stay; everything else comes back.
        after.lo = before.lo;
        after.up = before.up;
        after.l = before.l;
        after.u = before.u;
        after.pool = before.pool;
      }
      after.expect_equal(before, mod.name);
      if (c.bnb_status == 3) {
        EXPECT_GE(c.incumbent_obj, mod.optimum - 1e-6) << mod.name;
      }
    }
  }
}

// With nothing fixed yet, the guided dive takes the plain rounding pass: on the hand
// model only x1 (at 0) rounds to a saved bound; x0 = 0.5 and y = 3.5 do not.
TEST(GuidedDive, FirstRoundTakesThePlainRoundingPass) {
  MipWork w;
  root(w, genint_model(), "BBI", 0);
  BnbContext &c = *w.ctx;
  const int nI = c.ipdata.nIntCols;
  const std::vector<int> L0(c.ipdata.intLower, c.ipdata.intLower + nI), U0(c.ipdata.intUpper, c.ipdata.intUpper + nI);
  std::vector<int> cols(8), rows(8);
  ASSERT_EQ(heu_get_basis(&c, w.m, cols.data(), rows.data()), 0);
  std::vector<double> scores(c.node_lp.reduced_costs, c.node_lp.reduced_costs + 3);
  miptest::GuidedDiveRun g(L0.data(), U0.data(), c.node_lp.x, scores.data(), cols.data(), rows.data());
  EXPECT_EQ(heu_guided_dive(&c, g.a), 1);
  EXPECT_EQ(g.count, 1);
  EXPECT_EQ(c.ipdata.intUpper[1], 0);
  EXPECT_EQ(c.ipdata.intLower[0], 0);
  EXPECT_EQ(c.ipdata.intUpper[0], 1);
  EXPECT_EQ(c.ipdata.intUpper[2], 10);
  EXPECT_EQ(g.res, 0);
  heu_restore_int_bounds(&c, L0.data(), U0.data());
}

// The row check after a fixing: x0 + x1 <= 1 with both at 1 cannot be met; one at 1
// can.  And the covering records order by value, then by smaller cost.
TEST(DiveRules, RowCheckAndRecordOrder) {
  MipWork w;
  root(w, miptest::rows({{1, 1, 0}, {0, 1, 1}}, "LG", {1, 1}, {-1, -1, 1}, {0, 0, 0}, {1, 1, 1}), "BBB", 0);
  BnbContext &c = *w.ctx;
  const int nI = c.ipdata.nIntCols;
  const std::vector<int> L0(c.ipdata.intLower, c.ipdata.intLower + nI), U0(c.ipdata.intUpper, c.ipdata.intUpper + nI);
  heu_set_int_lower(&c, 0, 1);
  EXPECT_EQ(heu_check_column_rows(&c, 0), 0);
  heu_set_int_lower(&c, 1, 1);
  EXPECT_EQ(heu_check_column_rows(&c, 1), -1);
  heu_restore_int_bounds(&c, L0.data(), U0.data());
  // x1 = 0 and x2 = 0 leave x1 + x2 >= 1 out of reach.
  heu_set_int_upper(&c, 1, 0);
  heu_set_int_upper(&c, 2, 0);
  EXPECT_EQ(heu_check_column_rows(&c, 2), -2);
  heu_restore_int_bounds(&c, L0.data(), U0.data());

  struct Case {
    HeuCoverRecord a, b;
    int expect;
  };
  for (const Case &k : {Case{{0, 1.0f, 5.0f}, {1, 0.5f, 0.0f}, -1}, Case{{0, 1.0f, 5.0f}, {1, 1.0f, 2.0f}, 1},
                        Case{{0, 1.0f, 2.0f}, {-2, 1.0f, 2.0f}, 0}})
    EXPECT_EQ(heu_cmp_value_cost(&k.a, &k.b), k.expect);
}

// The set-row rule's fixings end the selection in the outer searches; from the third
// nesting level down a run still short of its target goes on selecting.
TEST(FixAndSolveRules, SetRowFixingsEndTheSelectionUnlessDeepAndShort) {
  struct Case {
    int depth, target, fixed;
    bool ends;
  };
  for (const Case &k : {Case{0, 500, 20, true}, Case{2, 500, 20, true}, Case{3, 500, 20, false},
                        Case{5, 500, 20, false}, Case{3, 20, 20, true}, Case{4, 15, 20, true}})
    EXPECT_EQ(fs_set_rule_ends_selection(k.depth, k.target, k.fixed), k.ends)
        << "depth " << k.depth << " target " << k.target << " fixed " << k.fixed;
}

// The sub-MIP's heuristic level: 1 once the working model's nesting depth reaches its
// limit (a limit of 0 is none), whatever raise, bonus and the set-row rule asked for.
TEST(FixAndSolveRules, SubmipLevelDropsToOneAtTheDepthLimit) {
  FsLevelInputs base;
  base.rootLpSeconds = 5.0;
  base.HL0 = 2;
  base.nI = 200;
  base.m = 50;
  base.setRows = 10;
  base.fixed = 40;
  base.raise = 1;
  base.bonus = 1;
  struct Case {
    int depth, limit, raise;
    bool main, settled;
    int level;
  };
  const Case cases[] = {
      {0, 0, 1, true, false, 3},  {2, 0, 1, true, false, 3},  {2, 3, 1, true, false, 3},
      {3, 3, 1, true, false, 1},  {4, 3, 1, true, false, 1},  {3, 3, 0, true, false, 1},
      {2, 3, 0, true, false, 2},  {1, 1, 1, false, true, 1},  {1, 2, 1, false, true, 4},
      {1, 2, 1, false, false, 2},
  };
  for (const Case &k : cases) {
    FsLevelInputs in = base;
    in.nestDepth = k.depth;
    in.depthLimit = k.limit;
    in.raise = k.raise;
    in.mainSearch = k.main;
    in.levelSettled = k.settled;
    EXPECT_EQ(fs_submip_heuristic_level(in), k.level)
        << "depth " << k.depth << " limit " << k.limit << " raise " << k.raise << " main " << k.main;
  }
  // The quick-root case keeps level 1 with or without a limit.
  FsLevelInputs quick = base;
  quick.rootLpSeconds = 0.5;
  quick.HL0 = 1;
  quick.raise = 0;
  EXPECT_EQ(fs_submip_heuristic_level(quick), 1);
}
