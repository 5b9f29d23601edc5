// The dual simplex through spx_solve: a table of small LPs with optima derived
// by hand (minimisation and maximisation, equality, ranged, free, fixed and
// upper-only columns, degenerate vertices), infeasible and unbounded models,
// the dual pricing and ratio options, and random LPs whose solutions must
// satisfy the optimality conditions.
#include <thread>

#include "unit_dual_support.h"

namespace {

using dualtest::DualFixture;
using dualtest::expect_optimal;
using dualtest::kInf;
using dualtest::Lp;
using dualtest::Result;

struct Known {
  const char *name;
  Lp lp;
  double obj;
  std::vector<double> x;  // expected point when it is unique (empty otherwise)
};

std::vector<Known> known_table() {
  std::vector<Known> t;
  // min -x - y, x + y <= 4, x + 3y <= 6, 0 <= x, y <= 3: (3, 1).
  t.push_back({"min_boxed",
               {KX_MIN, 0.0, {-1, -1}, {0, 0}, {3, 3}, {4, 6}, "LL", {{1, 1}, {1, 3}}},
               -4.0,
               {3, 1}});
  // max 3x + 2y, x + y <= 4, x + 3y <= 6, x, y >= 0: (4, 0).
  t.push_back({"max_basic",
               {KX_MAX, 0.0, {3, 2}, {0, 0}, {kInf, kInf}, {4, 6}, "LL", {{1, 1}, {1, 3}}},
               12.0,
               {4, 0}});
  // min x + 2y + 3z, x + y + z = 6, y - z >= 1: (5, 1, 0).
  t.push_back({"equality",
               {KX_MIN,
                0.0,
                {1, 2, 3},
                {0, 0, 0},
                {kInf, kInf, kInf},
                {6, 1},
                "EG",
                {{1, 1, 1}, {0, 1, -1}}},
               7.0,
               {5, 1, 0}});
  // A ranged row 2 <= x + y <= 5 held as x + y - r = 0, r in [2, 5]; max 2x + y
  // with x <= 3: x = 3, y = 2, r = 5.
  t.push_back({"ranged",
               {KX_MAX, 0.0, {2, 1, 0}, {0, 0, 2}, {3, kInf, 5}, {0}, "E", {{1, 1, -1}}},
               8.0,
               {3, 2, 5}});
  // The same range from below: min x + y, x + y - r = 0, r in [2, 5]:
  // objective 2.
  t.push_back({"ranged_low",
               {KX_MIN, 1.5, {1, 1, 0}, {0, 0, 2}, {3, kInf, 5}, {0}, "E", {{1, 1, -1}}},
               3.5,
               {}});
  // A free column: min x, x - y >= -2, 0 <= y <= 1: x = -2, y = 0.
  t.push_back(
      {"free", {KX_MIN, 0.0, {1, 0}, {-kInf, 0}, {kInf, 1}, {-2}, "G", {{1, -1}}}, -2.0, {-2, 0}});
  // Free columns in an equality system: min x1 + x2, x1 - x2 = 1, x1 + x2 >= 3,
  // x1, x2 free: x1 + x2 = 3 -> (2, 1).
  t.push_back({"free_equalities",
               {KX_MIN, 0.0, {1, 1}, {-kInf, -kInf}, {kInf, kInf}, {1, 3}, "EG", {{1, -1}, {1, 1}}},
               3.0,
               {2, 1}});
  // A fixed column: min x + y with x = 2 fixed, x + y >= 5: y = 3.
  t.push_back({"fixed", {KX_MIN, 0.0, {1, 1}, {2, 0}, {2, kInf}, {5}, "G", {{1, 1}}}, 5.0, {2, 3}});
  // An upper-only column: max x, x + y <= 10, x <= 5, y >= 0: objective 5.
  t.push_back(
      {"upper_only", {KX_MAX, 0.0, {1, 0}, {-kInf, 0}, {5, kInf}, {10}, "L", {{1, 1}}}, 5.0, {}});
  // An upper-only column pushed down: min -x... max -x + y, y - x <= 3, x <= 5,
  // y <= 1: y = 1, x = -2 (x >= y - 3): objective 3.
  t.push_back(
      {"upper_only_low", {KX_MAX, 0.0, {-1, 1}, {-kInf, 0}, {5, 1}, {3}, "L", {{-1, 1}}}, 3.0, {}});
  // A degenerate vertex: max x + y, x <= 1, y <= 1, x + y <= 2, x + 2y <= 3.
  t.push_back({"degenerate",
               {KX_MAX,
                0.0,
                {1, 1},
                {0, 0},
                {kInf, kInf},
                {1, 1, 2, 3},
                "LLLL",
                {{1, 0}, {0, 1}, {1, 1}, {1, 2}}},
               2.0,
               {1, 1}});
  // A free row ('N') beside the constraints.
  t.push_back({"n_row",
               {KX_MIN, 0.0, {2, 3}, {0, 0}, {kInf, kInf}, {0, 4}, "NG", {{1, 1}, {1, 2}}},
               6.0,
               {0, 2}});
  // Negative lower bounds and a cost constant: min x - y + 10, -5 <= x <= 5, -5
  // <= y <= 5, x - y >= -4: objective 6.
  t.push_back({"negative_bounds",
               {KX_MIN, 10.0, {1, -1}, {-5, -5}, {5, 5}, {-4}, "G", {{1, -1}}},
               6.0,
               {}});
  // No rows at all: every column goes to the bound its cost prefers.
  t.push_back({"no_rows", {KX_MIN, 0.0, {1, -1}, {0, 1}, {2, 3}, {}, "", {}}, -3.0, {0, 3}});
  // An empty column beside a row.
  t.push_back({"empty_column", {KX_MAX, 0.0, {1, 0}, {0, 0}, {4, kInf}, {3}, "L", {{0, 1}}}, 4.0, {4}});
  // Transportation: 2 supplies (5, 7), 3 demands (4, 4, 4), costs 1 4 5 / 3
  // 2 1.
  {
    Lp lp;
    lp.sense = KX_MIN;
    lp.c = {1, 4, 5, 3, 2, 1};
    lp.l.assign(6, 0.0);
    lp.u.assign(6, kInf);
    lp.b = {5, 7, 4, 4, 4};
    lp.types = "LLGGG";
    lp.a = {{1, 1, 1, 0, 0, 0},
            {0, 0, 0, 1, 1, 1},
            {1, 0, 0, 1, 0, 0},
            {0, 1, 0, 0, 1, 0},
            {0, 0, 1, 0, 0, 1}};
    // Supply 1 ships 4 to demand 1 (cost 4) and 1 to demand 2 (4); supply 2
    // ships 3 to demand 2 (6) and 4 to demand 3 (4): 18.
    t.push_back({"transport", lp, 18.0, {}});
  }
  return t;
}

class DualKnown : public DualFixture {};

TEST_F(DualKnown, ReproducesKnownOptima) {
  for (const Known &k : known_table()) {
    SCOPED_TRACE(k.name);
    const Result r = solve(k.lp);
    expect_optimal(k.lp, r);
    EXPECT_NEAR(r.obj, k.obj, 1e-7 * (1.0 + std::fabs(k.obj)));
    for (size_t j = 0; j < k.x.size(); ++j) EXPECT_NEAR(r.x[j], k.x[j], 1e-7) << "column " << j;
  }
}

// Every dual pricing rule and every ratio test reaches the same optima.
TEST_F(DualKnown, PricingAndRatioOptions) {
  const int pricing[] = {-1, 0, 1, 2, 3, 4, 5};
  const int ratio[] = {0, 1, 2, 3};
  const auto table = known_table();
  for (int p : pricing)
    for (int q : ratio) {
      intParams = {{KX_IPARAM_SPLEX_DPRICING, p}, {KX_IPARAM_LP_DRATIO, q}};
      for (const Known &k : table) {
        SCOPED_TRACE(std::string(k.name) + " dpricing " + std::to_string(p) + " dratio " +
                     std::to_string(q));
        const Result r = solve(k.lp);
        expect_optimal(k.lp, r);
        EXPECT_NEAR(r.obj, k.obj, 1e-7 * (1.0 + std::fabs(k.obj)));
      }
    }
}

// The artificial-bound mode of the dual (KX_IPARAM_SPLEX_DUAL_PHASE 3) and the
// unscaled set-up reach the same optima.
TEST_F(DualKnown, ArtificialBoundModeAndNoScaling) {
  const auto table = known_table();
  const std::vector<std::vector<std::pair<int, int>>> settings = {
      {{KX_IPARAM_SPLEX_DUAL_PHASE, 3}},
      {{KX_IPARAM_SPLEX_DUAL_PHASE, 3}, {KX_IPARAM_LP_DRATIO, 0}},
      {{KX_IPARAM_LP_SCALE, 0}},
      {{KX_IPARAM_LP_SCALE, 2}, {KX_IPARAM_SPLEX_DPRICING, 3}}};
  for (size_t s = 0; s < settings.size(); ++s) {
    intParams = settings[s];
    for (const Known &k : table) {
      SCOPED_TRACE(std::string(k.name) + " setting " + std::to_string(s));
      const Result r = solve(k.lp);
      expect_optimal(k.lp, r);
      EXPECT_NEAR(r.obj, k.obj, 1e-7 * (1.0 + std::fabs(k.obj)));
    }
  }
}

TEST_F(DualKnown, InfeasibleAndUnboundedStatuses) {
  // x + y <= 1 and x + y >= 3.
  const Lp infeasible{KX_MIN, 0.0, {1, 1}, {0, 0}, {kInf, kInf}, {1, 3}, "LG", {{1, 1}, {1, 1}}};
  // Bounds that contradict an equality: x + y = 5 with x, y in [0, 2].
  const Lp boxInfeasible{KX_MAX, 0.0, {1, 2}, {0, 0}, {2, 2}, {5}, "E", {{1, 1}}};
  // min -x with x - y <= 1 and x, y >= 0: unbounded along x = y.
  const Lp unbounded{KX_MIN, 0.0, {-1, 0}, {0, 0}, {kInf, kInf}, {1}, "L", {{1, -1}}};
  // No rows and a column unbounded below in its cost direction.
  const Lp noRows{KX_MIN, 0.0, {-1}, {0}, {kInf}, {}, "", {}};
  // max x + y with a free column: unbounded.
  const Lp unboundedFree{KX_MAX, 0.0, {1, 1}, {-kInf, 0}, {kInf, 1}, {0}, "G", {{1, -1}}};
  for (int ratio : {1, 0}) {
    intParams = {{KX_IPARAM_LP_DRATIO, ratio}};
    Result r = solve(infeasible);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    r = solve(boxInfeasible);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    for (const Lp *lp : {&unbounded, &unboundedFree, &noRows}) {
      r = solve(*lp);
      EXPECT_EQ(r.rc, 0);
      EXPECT_TRUE(r.status == KX_STATUS_UNBOUNDED || r.status == KX_STATUS_INFORUNB)
          << "status " << r.status;
    }
  }
}

// Random LPs with a known feasible point and a dual-feasible price vector:
// every dual solve ends optimal, satisfies the optimality conditions and agrees
// with the primal method.
TEST_F(DualKnown, RandomLps) {
  struct Size {
    int m, n;
    double density;
  };
  const Size sizes[] = {{5, 8, 0.5}, {12, 20, 0.3}, {30, 45, 0.15}, {60, 90, 0.08}, {40, 25, 0.2}};
  int count = 0;
  for (const Size &sz : sizes)
    for (unsigned seed = 1; seed <= 12; ++seed) {
      const Lp lp = dualtest::random_lp(seed * 7919u + sz.m, sz.m, sz.n, sz.density);
      SCOPED_TRACE("m " + std::to_string(sz.m) + " n " + std::to_string(sz.n) + " seed " +
                   std::to_string(seed));
      intParams.clear();
      const Result d = solve(lp);
      expect_optimal(lp, d);
      const Result p = solve(lp, KX_METHOD_PRIMAL_SIMPLEX);
      ASSERT_EQ(p.status, KX_STATUS_BASIC_OPTIMAL);
      EXPECT_NEAR(d.obj, p.obj, 1e-6 * (1.0 + std::fabs(p.obj)));
      ++count;
    }
  EXPECT_EQ(count, 60);
}

// The same random LPs under the other pricing rules and ratio tests.
TEST_F(DualKnown, RandomLpsUnderOptions) {
  const std::vector<std::vector<std::pair<int, int>>> settings = {
      {{KX_IPARAM_SPLEX_DPRICING, 0}},
      {{KX_IPARAM_SPLEX_DPRICING, 3}},
      {{KX_IPARAM_SPLEX_DPRICING, 4}},
      {{KX_IPARAM_LP_DRATIO, 0}},
      {{KX_IPARAM_LP_DRATIO, 3}, {KX_IPARAM_SPLEX_DPRICING, 1}},
      {{KX_IPARAM_SPLEX_DUAL_PHASE, 3}}};
  for (size_t s = 0; s < settings.size(); ++s)
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const Lp lp = dualtest::random_lp(seed * 104729u, 25, 40, 0.2);
      SCOPED_TRACE("setting " + std::to_string(s) + " seed " + std::to_string(seed));
      intParams.clear();
      const Result ref = solve(lp, KX_METHOD_PRIMAL_SIMPLEX);
      ASSERT_EQ(ref.status, KX_STATUS_BASIC_OPTIMAL);
      intParams = settings[s];
      const Result d = solve(lp);
      expect_optimal(lp, d);
      EXPECT_NEAR(d.obj, ref.obj, 1e-6 * (1.0 + std::fabs(ref.obj)));
    }
}

}  // namespace

namespace {

int stop_at_dual(KXmodel, int location, void *data) {
  int *calls = static_cast<int *>(data);
  ++*calls;
  return location == KX_LOC_DUAL ? 1 : 0;
}

// The host reaches a running dual only through the dispatcher: a cutoff ends
// the run with status 10 and is in force for one solve only, a time limit gives
// 2017, the progress callback stops it with 2023.
TEST_F(DualKnown, CutoffTimeLimitAndInterrupt) {
  // min x + 2y + 3z, x + y + z = 6, y - z >= 1: optimum 7.
  const Lp lp{
      KX_MIN, 0.0, {1, 2, 3}, {0, 0, 0}, {kInf, kInf, kInf}, {6, 1}, "EG", {{1, 1, 1}, {0, 1, -1}}};
  fresh_model();
  ASSERT_EQ(dualtest::load(model, lp), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_CUTOFFVAL, 5.0), 0);
  EXPECT_EQ(model->pLpOptions->nUseCutoff, 1);
  EXPECT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), 0);
  EXPECT_EQ(model->pSolution->nModelStatus, KX_STATUS_CUTOFF);
  EXPECT_EQ(model->pLpOptions->nUseCutoff, 0);
  // The next solve runs without the cutoff.
  EXPECT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), 0);
  EXPECT_EQ(model->pSolution->nModelStatus, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(model->pSolution->dPobj, 7.0, 1e-9);

  // A cutoff beyond the optimum does not stop the run.
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_CUTOFFVAL, 8.0), 0);
  EXPECT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), 0);
  EXPECT_EQ(model->pSolution->nModelStatus, KX_STATUS_BASIC_OPTIMAL);

  // Time limit 0: the first check stops the run.
  const Lp big = dualtest::random_lp(77u, 40, 60, 0.12);
  fresh_model();
  ASSERT_EQ(dualtest::load(model, big), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  EXPECT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(model->pSolution->nModelStatus, KX_STATUS_LOADED);

  // The progress callback asks to stop.
  fresh_model();
  ASSERT_EQ(dualtest::load(model, big), 0);
  int calls = 0;
  ASSERT_EQ(KXsetCallback(model, stop_at_dual, &calls), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  EXPECT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), KXERR_USER_INTERRUPT);
  EXPECT_GT(calls, 0);
}

// The bounds the dual keeps by basis position follow every basis change: at each
// poll of the running dual they equal those of the column the header names, under
// the pricing rules, dense row selection, the artificial-bound mode and phase 1, on
// random LPs whose long steps flip bounds.
TEST_F(DualKnown, PositionBoundsFollowTheBasis) {
  const std::vector<std::vector<std::pair<int, int>>> settings = {
      {},
      {{KX_IPARAM_SPLEX_DPRICING, 0}},
      {{KX_IPARAM_SPLEX_DPRICING, 4}},
      {{KX_IPARAM_LP_DRATIO, 0}},
      {{KX_IPARAM_SPLEX_DUAL_PHASE, 3}},
      {{KX_IPARAM_SPLEX_DUAL_PHASE, 1}}};
  int polls = 0;
  for (size_t s = 0; s < settings.size(); ++s)
    for (unsigned seed = 1; seed <= 5; ++seed) {
      const Lp lp = dualtest::random_lp(seed * 6151u + 3, 30 + 10 * (seed % 3), 50, 0.15);
      SCOPED_TRACE("setting " + std::to_string(s) + " seed " + std::to_string(seed));
      fresh_model();
      for (const auto &p : settings[s]) KXsetModelIntParameter(model, p.first, p.second);
      ASSERT_EQ(dualtest::load(model, lp), 0);
      dualtest::PositionBoundsCheck check;
      dualtest::watch_position_bounds(model, &check);
      const Result d = dualtest::collect(model, spx_solve(model, KX_METHOD_DUAL_SIMPLEX));
      expect_optimal(lp, d);
      EXPECT_EQ(check.mismatches, 0);
      EXPECT_GT(check.polls, 1);
      polls += check.polls;
    }
  EXPECT_GT(polls, 300);
}

// Two models solved at the same time on two threads give the results of one
// thread.
TEST_F(DualKnown, TwoThreads) {
  const Lp a = dualtest::random_lp(901u, 60, 90, 0.08), b = dualtest::random_lp(902u, 60, 90, 0.08);
  // Each solve starts the thread's random generator afresh, as a first
  // KXoptimize does.
  spx_srand(1);
  const Result ra = solve(a);
  spx_srand(1);
  const Result rb = solve(b);
  expect_optimal(a, ra);
  expect_optimal(b, rb);
  Result ta, tb;
  auto run = [this](const Lp *lp, Result *out) {
    int rc = -1;
    KXmodel m = KXcreateModel(env, &rc);
    if (!m) return;
    for (int k = 0; k < 5; ++k) {
      if (dualtest::load(m, *lp) != 0) break;
      spx_srand(1);
      *out = dualtest::collect(m, spx_solve(m, KX_METHOD_DUAL_SIMPLEX));
      KXdeleteModel(&m);
      m = KXcreateModel(env, &rc);
      if (!m) return;
    }
    KXdeleteModel(&m);
  };
  std::thread t1(run, &a, &ta), t2(run, &b, &tb);
  t1.join();
  t2.join();
  expect_optimal(a, ta);
  expect_optimal(b, tb);
  EXPECT_EQ(ta.pivots, ra.pivots);
  EXPECT_EQ(tb.pivots, rb.pivots);
  EXPECT_NEAR(ta.obj, ra.obj, 1e-9 * (1.0 + std::fabs(ra.obj)));
  EXPECT_NEAR(tb.obj, rb.obj, 1e-9 * (1.0 + std::fabs(rb.obj)));
}

}  // namespace
