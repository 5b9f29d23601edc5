// The primal simplex solved through spx_solve on models loaded with KXloadLPData:
// small LPs with hand-derived optima, infeasible and unbounded models, limits, and
// random LPs checked against the optimality conditions.
#include <chrono>
#include <cstdio>

#include "unit_simplex_support.h"

using namespace spxtest;

namespace {

struct SmallCase {
  const char *name;
  Lp lp;
  double obj;
  std::vector<double> x, y, slack, dj;
};

std::vector<SmallCase> small_cases() {
  std::vector<SmallCase> cases;
  // min -x - y, x + 2y <= 4, 3x + y <= 6: vertex (1.6, 1.2).
  cases.push_back({"min_two_rows",
                   Lp::from_rows({{1, 2}, {3, 1}}, "LL", {4, 6}, {-1, -1}, {0, 0}, {INF, INF}),
                   -2.8,
                   {1.6, 1.2},
                   {-0.4, -0.2},
                   {0, 0},
                   {0, 0}});
  // The same as a maximisation: the duals change sign.
  cases.push_back({"max_two_rows",
                   Lp::from_rows({{1, 2}, {3, 1}}, "LL", {4, 6}, {1, 1}, {0, 0}, {INF, INF},
                                 KX_MAX),
                   2.8,
                   {1.6, 1.2},
                   {0.4, 0.2},
                   {0, 0},
                   {0, 0}});
  // Equality, a column ranged by its bounds (at its upper bound), a free column, a
  // fixed column: min x1 + 2 x2 - x3, x1 + x2 + x3 = 11, x1 - x2 >= -2,
  // x3 + x4 <= 8, 1 <= x1 <= 5, x2 free, 0 <= x3 <= 6, x4 = 3.
  cases.push_back({"mixed_kinds",
                   Lp::from_rows({{1, 1, 1, 0}, {1, -1, 0, 0}, {0, 0, 1, 1}}, "EGL", {11, -2, 8},
                                 {1, 2, -1, 0}, {1, -INF, 0, 3}, {5, INF, 6, 3}),
                   2.0,
                   {5, 1, 5, 3},
                   {2, 0, -3},
                   {0, -6, 0},
                   {-1, 0, 0, 3}});
  // A column with only an upper bound: min -x + y, x + y <= 10, x <= 4, y >= 0.
  cases.push_back({"upper_bounded_only",
                   Lp::from_rows({{1, 1}}, "L", {10}, {-1, 1}, {-INF, 0}, {4, INF}),
                   -4.0,
                   {4, 0},
                   {0},
                   {6},
                   {-1, 1}});
  // Equality rows only, with a degenerate vertex: min 2a + 3b + c,
  // a + b = 2, b + c = 1, a + c >= 1, all >= 0 -> a = 1, b = 1, c = 0? cost 5;
  // a = 2, b = 0, c = 1: cost 5 too; both optimal, the objective is what counts.
  cases.push_back({"equalities",
                   Lp::from_rows({{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "EEG", {2, 1, 1}, {2, 3, 1},
                                 {0, 0, 0}, {INF, INF, INF}),
                   5.0,
                   {},
                   {},
                   {},
                   {}});
  // A maximisation with a G row and an N row: max 3x + 2y, x + y <= 4, x + 3y >= 2
  // (inactive), x <= 3, free objective row N: x = 3, y = 1, obj 11.
  cases.push_back({"max_with_n_row",
                   Lp::from_rows({{1, 1}, {1, 3}, {1, -1}}, "LGN", {4, 2, 0}, {3, 2}, {0, 0},
                                 {3, INF}, KX_MAX),
                   11.0,
                   {3, 1},
                   {2, 0, 0},
                   {0, -4, -2},
                   {1, 0}});
  return cases;
}

class SimplexSmall : public SimplexFixture {};

TEST_F(SimplexSmall, TableOfHandSolvedLps) {
  for (const SmallCase &c : small_cases()) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    ASSERT_EQ(solve(1), 0);
    ASSERT_NE(model->pSolution, nullptr);
    EXPECT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_EQ(sol().nPrimalStatus, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(sol().dPobj, c.obj, 1e-9);
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(sol().padX[j], c.x[j], 1e-9) << j;
    for (size_t i = 0; i < c.y.size(); ++i) EXPECT_NEAR(sol().padY[i], c.y[i], 1e-9) << i;
    for (size_t i = 0; i < c.slack.size(); ++i) EXPECT_NEAR(sol().padS[i], c.slack[i], 1e-9) << i;
    for (size_t j = 0; j < c.dj.size(); ++j) EXPECT_NEAR(sol().padDj[j], c.dj[j], 1e-9) << j;
    const Optimality o = check_optimality(c.lp, sol());
    EXPECT_LT(o.primal, 1e-9);
    EXPECT_LT(o.dual, 1e-9);
    EXPECT_LT(o.slackness, 1e-9);
    EXPECT_LT(o.rc, 1e-9);
    // Every basic position is reported once.
    int basic = 0;
    for (int j = 0; j < c.lp.n; ++j) basic += sol().panCstatus[j] >= 0;
    for (int i = 0; i < c.lp.m; ++i) basic += sol().panRstatus[i] >= 0;
    EXPECT_EQ(basic, c.lp.m);
  }
}

TEST_F(SimplexSmall, EveryScaleModeGivesTheSameOptimum) {
  // Badly scaled rows and columns.
  Lp lp = Lp::from_rows({{1000, 2e-3}, {3, 1e-3}}, "LL", {4000, 6}, {-1, -1e-3}, {0, 0},
                        {INF, INF});
  // Row 1 reads 1000 x + 0.002 z <= 4000, row 2 3x + 0.001 z <= 6 with z = 1000 y:
  // the LP of "min_two_rows" in other units.
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    load(lp);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, mode), 0);
    ASSERT_EQ(solve(1), 0);
    EXPECT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL);
    const Optimality o = check_optimality(lp, sol());
    EXPECT_LT(o.primal, 1e-9);
    EXPECT_LT(o.dual, 1e-9);
    EXPECT_LT(o.slackness, 1e-9);
    EXPECT_LT(o.gap, 1e-9);
  }
}

TEST_F(SimplexSmall, InfeasibleModel) {
  // x + y >= 5 and x + y <= 3.
  Lp lp = Lp::from_rows({{1, 1}, {1, 1}}, "GL", {5, 3}, {1, 1}, {0, 0}, {INF, INF});
  load(lp);
  EXPECT_EQ(solve(1), 0);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(sol().nPrimalStatus, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(model->pSimplexWork->nStat, SPX_STAT_INFEASIBLE);
}

TEST_F(SimplexSmall, InfeasibleByBoundsAndEquality) {
  // x + y = 10 with x, y in [0, 4].
  Lp lp = Lp::from_rows({{1, 1}}, "E", {10}, {1, -1}, {0, 0}, {4, 4});
  load(lp);
  EXPECT_EQ(solve(1), 0);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_INFEASIBLE);
}

TEST_F(SimplexSmall, UnboundedModels) {
  // min -x with x - y <= 1: x and y grow together.
  Lp a = Lp::from_rows({{1, -1}}, "L", {1}, {-1, 0}, {0, 0}, {INF, INF});
  // A free column without entries and a cost.
  Lp b = Lp::from_rows({{1, 0}}, "L", {1}, {1, 1}, {0, -INF}, {INF, INF});
  // Maximisation along a ray that starts infeasible: max x + y, x - y >= 1.
  Lp c = Lp::from_rows({{1, -1}}, "G", {1}, {1, 1}, {0, 0}, {INF, INF}, KX_MAX);
  int k = 0;
  for (const Lp *lp : {&a, &b, &c}) {
    SCOPED_TRACE(k++);
    load(*lp);
    EXPECT_EQ(solve(1), 0);
    EXPECT_EQ(sol().nModelStatus, KX_STATUS_UNBOUNDED);
    EXPECT_EQ(sol().nPrimalStatus, KX_STATUS_UNBOUNDED);
  }
}

TEST_F(SimplexSmall, IterationLimitStopsTheRun) {
  const Lp lp = random_lp(30, 40, 0.3, 7);
  load(lp);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 2), 0);
  EXPECT_EQ(solve(1), KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_EQ(model->nLastError, KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_LOADED);
  EXPECT_EQ(model->pSimplexWork->nStat, SPX_STAT_ITERLIMIT);
  EXPECT_LE(model->pSimplexWork->dPivots, 3.0);
  // A solution is still written.
  EXPECT_EQ(sol().nPrimalStatus, KX_STATUS_UNKNOWN);

  // A limit of 0 stops at the end of the first turn.
  load(lp);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 0), 0);
  EXPECT_EQ(solve(1), KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_LE(model->pSimplexWork->dPivots, 1.0);
  // -1 means no limit.
  load(lp);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, -1), 0);
  EXPECT_EQ(solve(1), 0);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL);
}

TEST_F(SimplexSmall, ModelsWithoutRowsOrWithEmptyColumns) {
  // No rows: every column goes to its cheaper bound.
  Lp a = Lp::from_rows({}, "", {}, {1, -2, 0}, {-1, 0, 0}, {3, 5, 1});
  load(a);
  ASSERT_EQ(solve(1), 0);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(sol().dPobj, -11.0, 1e-12);
  EXPECT_NEAR(sol().padX[0], -1.0, 1e-12);
  EXPECT_NEAR(sol().padX[1], 5.0, 1e-12);
  // A row whose only column is empty elsewhere, and a redundant duplicated row.
  Lp b = Lp::from_rows({{1, 1, 0}, {1, 1, 0}, {0, 0, 0}}, "LLL", {2, 2, 1}, {-1, -2, 3},
                       {0, 0, 0}, {INF, INF, 4});
  load(b);
  ASSERT_EQ(solve(1), 0);
  EXPECT_NEAR(sol().dPobj, -4.0, 1e-12);
  const Optimality o = check_optimality(b, sol());
  EXPECT_LT(o.primal, 1e-9);
  EXPECT_LT(o.dual, 1e-9);
}

TEST_F(SimplexSmall, DualMethodRequestEndsOptimal) {
  // Whatever the dual method does, the driver ends at the optimum.
  const Lp lp = small_cases()[2].lp;
  load(lp);
  ASSERT_EQ(solve(2), 0);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(sol().dPobj, 2.0, 1e-9);
}

TEST_F(SimplexSmall, WorkContextQueries) {
  load(small_cases()[0].lp);
  ASSERT_EQ(solve(1), 0);
  SimplexWork *w = model->pSimplexWork;
  ASSERT_NE(w, nullptr);
  int v = -1;
  EXPECT_EQ(spx_get_lu_stat(w, 21500, &v), 0);
  EXPECT_GE(v, 1);
  EXPECT_EQ(spx_get_lu_stat(w, 21499, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  // FTRAN with the kept factor: B x = a of a slack column gives a unit-like solve
  // whose product with B is the input again.
  int idx[2] = {0, 1};
  double val[2] = {1.0, 0.0};
  LuVector in{1, idx, val};
  int oidx[4];
  double oval[4];
  LuVector out{0, oidx, oval};
  EXPECT_EQ(spx_ftran_current(w, &in, &out), 0);
  EXPECT_GT(out.count, 0);
  w->nStat = SPX_STAT_RUNNING;
  EXPECT_EQ(spx_ftran_current(w, &in, &out), 1);
  EXPECT_EQ(spx_btran_current(w, &in, &out), 1);
}

TEST(SimplexSetup, CandidateListSizeAndFlips) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel model = KXcreateModel(env, &err);
  ASSERT_NE(model, nullptr);
  // m = 100 rows of one column each; a column [-inf, 5] and an explicit zero.
  std::vector<int> beg = {0, 100, 102};
  std::vector<int> rows;
  std::vector<double> vals;
  for (int i = 0; i < 100; ++i) {
    rows.push_back(i);
    vals.push_back(1.0);
  }
  rows.push_back(0);
  vals.push_back(0.0);
  rows.push_back(1);
  vals.push_back(2.0);
  std::vector<double> c = {1.0, 3.0}, l = {0.0, -INF}, u = {INF, 5.0}, b(100, 1.0);
  std::string types(100, 'L');
  types[3] = 'G';
  types[4] = 'E';
  types[5] = 'N';
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 0), 0);
  SimplexWork *w = spx_setup_work(model, 1, 100, 2, c.data(), 0.0, beg.data(), nullptr,
                                  rows.data(), vals.data(), b.data(), l.data(), u.data(),
                                  types.c_str());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->nPsize, 25);
  EXPECT_EQ(w->nStat, SPX_STAT_RUNNING);
  EXPECT_EQ(w->nWfact, 1);
  EXPECT_EQ(w->panColCount[1], 1);  // the explicit zero is dropped
  EXPECT_EQ(w->nFlip, 1);
  EXPECT_EQ(w->paiFlip[0], 1);
  EXPECT_EQ(w->paiFlipped[1], 1);
  EXPECT_EQ(w->padLower[1], -5.0);
  EXPECT_GE(w->padUpper[1], 1e30);
  EXPECT_EQ(w->padCost[1], -3.0);
  EXPECT_EQ(w->padColValue[w->paiColStart[1]], -2.0);
  // Logicals: coefficient -1 for G rows; bounds by row type.
  EXPECT_EQ(w->padColValue[w->paiColStart[2 + 3]], -1.0);
  EXPECT_EQ(w->padUpper[2 + 4], 0.0);
  EXPECT_LE(w->padLower[2 + 5], -1e30);
  spx_free_work(w);
  spx_free_work(nullptr);

  // m = 10: the size is 20.
  SimplexWork *w2 = spx_setup_work(model, 1, 10, 2, c.data(), 0.0, beg.data(), nullptr,
                                   rows.data(), vals.data(), b.data(), l.data(), u.data(),
                                   types.c_str());
  // Row indices beyond 10 make the data inconsistent.
  EXPECT_EQ(w2, nullptr);
  std::vector<int> beg2 = {0, 1, 2};
  std::vector<int> rows2 = {0, 1};
  std::vector<double> vals2 = {1.0, 1.0};
  w2 = spx_setup_work(model, 1, 10, 2, c.data(), 0.0, beg2.data(), nullptr, rows2.data(),
                      vals2.data(), b.data(), l.data(), u.data(), types.c_str());
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(w2->nPsize, 20);
  spx_free_work(w2);
  EXPECT_EQ(KXdeleteModel(&model), 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

// Random LPs with a known optimum: feasibility, dual feasibility and complementary
// slackness of the reported solution.
class SimplexRandom : public SimplexFixture {};

TEST_F(SimplexRandom, OptimalityConditionsHold) {
  struct Size {
    int m, n;
    double density;
    int count;
  };
  const Size sizes[] = {{12, 20, 0.3, 30}, {40, 60, 0.12, 12}, {120, 180, 0.05, 6},
                        {300, 400, 0.02, 3}};
  unsigned seed = 11;
  for (const Size &sz : sizes) {
    double seconds = 0.0, pivots = 0.0;
    for (int k = 0; k < sz.count; ++k) {
      const int sense = (k % 3 == 2) ? KX_MAX : KX_MIN;
      const Lp lp = random_lp(sz.m, sz.n, sz.density, seed++, sense);
      SCOPED_TRACE(testing::Message() << "m=" << sz.m << " n=" << sz.n << " seed=" << seed - 1);
      load(lp);
      ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, k % 4 == 3 ? 0 : 1), 0);
      ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SPLEX_PPRICING, k % 5 == 4 ? 1 : -1), 0);
      ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PPARTIAL, k % 7 == 6 ? 3 : 0), 0);
      const auto t0 = std::chrono::steady_clock::now();
      ASSERT_EQ(solve(1), 0);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      pivots += model->pSimplexWork->dPivots;
      ASSERT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL);
      const Optimality o = check_optimality(lp, sol());
      EXPECT_LT(o.primal, 1e-7);
      EXPECT_LT(o.dual, 1e-7);
      EXPECT_LT(o.slackness, 1e-7);
      EXPECT_LT(o.rc, 1e-7);
      EXPECT_LT(o.gap, 1e-7);
      EXPECT_NEAR(sol().dPobj, o.pobj, 1e-7 * (1.0 + std::fabs(o.pobj)));
    }
    std::printf("[ timing   ] m=%d n=%d: %d LPs, %.0f pivots, %.4f s\n", sz.m, sz.n, sz.count,
                pivots, seconds);
  }
}

TEST_F(SimplexRandom, InfeasibleRandomModelsAreDetected) {
  for (unsigned seed = 100; seed < 110; ++seed) {
    Lp lp = random_lp(20, 25, 0.25, seed);
    // Two contradicting copies of one row: a x <= b - 1 and a x >= b + 1 (with a
    // nonzero row).
    const int r = 0;
    std::vector<std::pair<int, double>> entries;
    for (int j = 0; j < lp.n; ++j)
      for (int k = lp.beg[j]; k < lp.beg[j + 1]; ++k)
        if (lp.row[k] == r) entries.push_back({j, lp.val[k]});
    Lp q = lp;
    q.m += 2;
    q.types += "LG";
    q.b.push_back(-1.0);
    q.b.push_back(1.0);
    q.beg.clear();
    q.row.clear();
    q.val.clear();
    for (int j = 0; j < lp.n; ++j) {
      q.beg.push_back(static_cast<int>(q.row.size()));
      for (int k = lp.beg[j]; k < lp.beg[j + 1]; ++k) {
        q.row.push_back(lp.row[k]);
        q.val.push_back(lp.val[k]);
      }
      for (auto &e : entries)
        if (e.first == j) {
          q.row.push_back(lp.m);
          q.val.push_back(e.second);
          q.row.push_back(lp.m + 1);
          q.val.push_back(e.second);
        }
    }
    q.beg.push_back(static_cast<int>(q.row.size()));
    SCOPED_TRACE(seed);
    load(q);
    EXPECT_EQ(solve(1), 0);
    EXPECT_EQ(sol().nModelStatus, KX_STATUS_INFEASIBLE);
  }
}

}  // namespace
