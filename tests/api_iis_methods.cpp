// KXfindIIS by the binary searches, the fast scan and the elastic filter on models with
// more than one IIS: random small LPs checked for irreducibility, two independent
// conflicts under every norm the depth-first search takes, the path on which a row set
// aside in the pool joins the IIS, the elastic pre-filter of the deletion filter, and
// the model and settings after a run that its budget stops, crossed bounds, and models
// infeasible without any row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

// A small deterministic generator, so that the random models are the same every run.
struct Lcg {
  std::uint32_t state;
  int next(int lo, int hi) {
    state = state * 1664525u + 1013904223u;
    return lo + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  }
};

// An LP of 3 or 4 columns and 5 to 7 rows with small integer data; columns free,
// boxed or bounded on one side.
kxtest::DenseLp random_lp(Lcg &g) {
  kxtest::DenseLp lp;
  const int n = g.next(3, 4), m = g.next(5, 7);
  for (int j = 0; j < n; ++j) {
    lp.c.push_back(g.next(-2, 2));
    switch (g.next(0, 3)) {
      case 0: lp.l.push_back(-kInf); lp.u.push_back(kInf); break;
      case 1: lp.l.push_back(g.next(-3, 0)); lp.u.push_back(g.next(1, 4)); break;
      case 2: lp.l.push_back(0); lp.u.push_back(kInf); break;
      default: lp.l.push_back(-kInf); lp.u.push_back(g.next(0, 3)); break;
    }
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    bool any = false;
    for (int j = 0; j < n; ++j) {
      row[j] = g.next(0, 2) == 0 ? 0.0 : g.next(-2, 2);
      any = any || row[j] != 0.0;
    }
    if (!any) row[g.next(0, n - 1)] = 1.0;
    lp.a.push_back(row);
    lp.b.push_back(g.next(-4, 4));
    const int t = g.next(0, 4);
    lp.types += t < 2 ? 'L' : (t < 4 ? 'G' : 'E');
  }
  return lp;
}

struct MethodRun {
  int method, norm, sfilter, level;
  bool irreducible;  // the elastic filter and the fast scan's rows alone contain an IIS only
};

const MethodRun kRuns[] = {
    {1, 0, 1, 3, true},  {3, 0, 0, 1, true},  {3, 0, 1, 3, true},  {3, 1, 1, 3, true},
    {3, 0, 0, 1 | 16, true}, {4, 0, 0, 1, true}, {4, 1, 1, 3, true}, {4, 3, 0, 3, true},
    {4, 4, 1, 3, true},  {5, 0, 1, 3, true},  {5, 0, 1, 1, false}, {6, 0, 1, 3, false},
};

TEST(IisMethods, RandomModelsGiveIrreducibleSets) {
  Lcg g{12345u};
  int tried = 0;
  for (int k = 0; tried < 30 && k < 2000; ++k) {
    const kxtest::DenseLp lp = random_lp(g);
    {
      EnvModel probe;
      if (load_and_solve(probe.model, lp) != KX_STATUS_INFEASIBLE) continue;
    }
    ++tried;
    for (const MethodRun &run : kRuns) {
      SCOPED_TRACE("model " + std::to_string(k) + " method " + std::to_string(run.method) +
                   " norm " + std::to_string(run.norm) + " level " + std::to_string(run.level));
      EnvModel em;
      ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, run.method), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, run.norm), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_SFILTER, run.sfilter), 0);
      ASSERT_EQ(KXfindIIS(em.model, run.level), 0);
      const Iis iis = get_iis(em.model);
      const bool bounds = (run.level & 2) != 0;
      EXPECT_GE(iis.rowsN, 1);
      if (run.irreducible) {
        expect_irreducible(em.env, lp, iis, bounds);
      } else {
        EXPECT_EQ(solve_subset(em.env, lp, iis.rows, iis.cols, iis.types, bounds),
                  KX_STATUS_INFEASIBLE);
      }
      const kxtest::DenseLp after = read_lp(em.model);
      EXPECT_EQ(after.c, lp.c);
      EXPECT_EQ(after.l, lp.l);
      EXPECT_EQ(after.u, lp.u);
      EXPECT_EQ(after.types, lp.types);
    }
  }
  EXPECT_EQ(tried, 30);
}

// r0: x >= 1, r1: x <= 0, r2: y >= 1, r3: y <= 0, x and y free: two IISs, {r0, r1} and
// {r2, r3}.  A row that a test finds not needed must stay out of the model for the
// later tests, under the original-row norm too: otherwise the search drops rows of
// both conflicts and keeps a set that is feasible.
kxtest::DenseLp two_conflicts() {
  kxtest::DenseLp lp;
  lp.c = {0, 0};
  lp.l = {-kInf, -kInf};
  lp.u = {kInf, kInf};
  lp.b = {1, 0, 1, 0};
  lp.types = "GLGL";
  lp.a = {{1, 0}, {1, 0}, {0, 1}, {0, 1}};
  return lp;
}

TEST(IisMethods, TwoConflictsUnderEveryNormOfTheBinarySearches) {
  const struct {
    int method, norm;
  } runs[] = {{3, 1}, {3, 4}, {4, 1}, {4, 3}, {4, 4}, {1, 3}, {5, 0}};
  for (const auto &run : runs)
    for (int sfilter : {0, 1}) {
      SCOPED_TRACE("method " + std::to_string(run.method) + " norm " + std::to_string(run.norm) +
                   " sfilter " + std::to_string(sfilter));
      EnvModel em;
      const kxtest::DenseLp lp = two_conflicts();
      ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, run.method), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_INFEAS_NORM, run.norm), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_SFILTER, sfilter), 0);
      ASSERT_EQ(KXfindIIS(em.model, 7), 0);
      const Iis iis = get_iis(em.model);
      const std::vector<int> rows = iis.sorted_rows();
      EXPECT_TRUE(rows == std::vector<int>({0, 1}) || rows == std::vector<int>({2, 3}));
      EXPECT_EQ(iis.sufRows, 0);
      expect_irreducible(em.env, lp, iis, true);
      EXPECT_EQ(read_lp(em.model).types, lp.types);
    }
}

// r0: x >= 1, r1: y <= 5, r2: z <= 5, r3: x <= 0 in the box [-10, 10]: the IIS {r0, r3}.
// The depth-first search relaxes r3 and r1 first (feasible: r0 and r2 go to the pool),
// then r3 alone (feasible: r3 joins the IIS, r1 goes to the pool), then r2 and r0 from
// the pool (feasible), r2 alone (infeasible: dropped), so that r0, a row of the pool,
// joins the IIS; r1 is tested last and dropped.  One solve of the augmented model and
// five tests; the rows come from the highest index down.
TEST(IisMethods, DepthFirstSearchTakesAPoolRowIntoTheIis) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  lp.l = {-10, -10, -10};
  lp.u = {10, 10, 10};
  lp.b = {1, 5, 5, 0};
  lp.types = "GLLL";
  lp.a = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 4), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_SFILTER, 0), 0);
  ASSERT_EQ(KXfindIIS(em.model, 1), 0);
  const Iis iis = get_iis(em.model);
  EXPECT_EQ(iis.rows, std::vector<int>({3, 0}));
  int v = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IIS_LPCOUNT, &v), 0);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_IIS_ROWS, &v), 0);
  EXPECT_EQ(v, 2);
  expect_irreducible(em.env, lp, iis, false);
}

// The bounds the fast scan reads off the dual solution, one model each: a box whose
// bounds are opposite (the bound's cost in the dual does not tell lower from upper), an
// upper bound at 0 (held in the type of the dual's row) and a lower bound at 0.
TEST(IisMethods, FastScanReadsEveryKindOfBound) {
  const struct {
    const char *name;
    double l, u, b;
    char type;
    int bound;  // the IIS bound of the column: -1 lower, 1 upper
  } cases[] = {
      {"opposite box, row above", -2, 2, 4, 'G', 1},
      {"opposite box, row below", -2, 2, -4, 'L', -1},
      {"upper bound 0", -kInf, 0, 1, 'G', 1},
      {"lower bound 0", 0, kInf, -1, 'L', -1},
      {"box at 0 and 5", 0, 5, 7, 'E', 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {1, 1};
    lp.l = {c.l, -1};
    lp.u = {c.u, 1};
    lp.b = {c.b, 0.5};
    lp.types = std::string(1, c.type) + "L";
    lp.a = {{1, 0}, {0, 1}};
    ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 5), 0);
    ASSERT_EQ(KXfindIIS(em.model, 15), 0);
    const Iis iis = get_iis(em.model);
    EXPECT_EQ(iis.rows, std::vector<int>({0}));
    EXPECT_EQ(iis.cols, std::vector<int>({0}));
    EXPECT_EQ(iis.types, std::vector<int>({c.bound}));
    EXPECT_EQ(iis.sufRows, 1);
    EXPECT_EQ(iis.sufBnds, 1);
    expect_irreducible(em.env, lp, iis, true);
  }
}

// The elastic filter ahead of the deletion filter leaves the same IIS as the deletion
// filter alone.
TEST(IisMethods, ElasticPrefilterGivesTheSameIis) {
  const struct {
    const char *name;
    kxtest::DenseLp (*make)();
  } models[] = {{"A", model_a}, {"B", model_b}};
  for (const auto &mdl : models)
    for (int level : {1, 3, 15}) {
      SCOPED_TRACE(std::string(mdl.name) + " level " + std::to_string(level));
      std::vector<Iis> found;
      for (int efilter : {0, 1}) {
        EnvModel em;
        const kxtest::DenseLp lp = mdl.make();
        ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 1), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_USE_EFILTER, efilter), 0);
        ASSERT_EQ(KXfindIIS(em.model, level), 0);
        found.push_back(get_iis(em.model));
        expect_irreducible(em.env, lp, found.back(), (level & 2) != 0);
        const kxtest::DenseLp after = read_lp(em.model);
        EXPECT_EQ(after.c, lp.c);
        EXPECT_EQ(after.u, lp.u);
        EXPECT_EQ(after.types, lp.types);
      }
      EXPECT_EQ(found[0].sorted_rows(), found[1].sorted_rows());
      EXPECT_EQ(found[0].sufRows, found[1].sufRows);
      EXPECT_EQ(found[0].bndsN, found[1].bndsN);
      EXPECT_EQ(found[0].sufBnds, found[1].sufBnds);
    }
}

// An integer model: x integer in [0, 5], y binary, r0: x + y >= 3, r1: x + y <= 2,
// r2: x <= 4.
// Every method but the fast scan (pure LPs only) finds {r0, r1} through the MIP solve,
// and the column types are the caller's again.
TEST(IisMethods, IntegerModelByEveryMethod) {
  for (int method : {1, 3, 4, 5, 6}) {
    SCOPED_TRACE(method);
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {1, 1};
    lp.l = {0, 0};
    lp.u = {5, 1};
    lp.b = {3, 2, 4};
    lp.types = "GLL";
    lp.a = {{1, 1}, {1, 1}, {1, 0}};
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IB"), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
    const int rc = KXfindIIS(em.model, 3);
    char types[3] = {0, 0, 0};
    ASSERT_EQ(KXgetVarType(em.model, types), 0);
    EXPECT_EQ(std::string(types, 2), "IB");
    const kxtest::DenseLp after = read_lp(em.model);
    EXPECT_EQ(after.b, lp.b);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
    EXPECT_EQ(after.c, lp.c);
    if (method == 5) {
      EXPECT_EQ(rc, KXERR_FEATURE_NOT_YET_SUPPORTED);
      continue;
    }
    ASSERT_EQ(rc, 0);
    const Iis iis = get_iis(em.model);
    EXPECT_EQ(iis.sorted_rows(), std::vector<int>({0, 1}));
    EXPECT_EQ(iis.bndsN, 0);
    int v = -1;
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IIS_MIPCOUNT, &v), 0);
    EXPECT_GT(v, 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IIS_LPCOUNT, &v), 0);
    EXPECT_EQ(v, 0);
  }
}

// A run that its iteration or time budget stops leaves the model and the settings it
// overrides as they were, and keeps what it found.
TEST(IisMethods, BudgetStopsLeaveModelAndSettings) {
  for (int method : {3, 4, 5, 6})
    for (int which : {0, 1}) {
      SCOPED_TRACE("method " + std::to_string(method) + (which ? " time" : " iterations"));
      EnvModel em;
      const kxtest::DenseLp lp = model_a();
      ASSERT_EQ(load_and_solve(em.model, lp), KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
      ASSERT_EQ(KXsetModelIntParameter(
                    em.model, which ? KX_IPARAM_IIS_TIME_LIMIT : KX_IPARAM_IIS_ITER_LIMIT, 0),
                0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_LP_ITRLMT, 4321.5), 0);
      int pre = -1, print = -1;
      ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, &pre), 0);
      ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, &print), 0);
      EXPECT_EQ(KXfindIIS(em.model, 15),
                which ? KXERR_TIME_LIMIT_REACHED : KXERR_ITERATION_LIMIT_REACHED);
      double lim = 0.0;
      EXPECT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_LP_ITRLMT, &lim), 0);
      EXPECT_EQ(lim, 4321.5);
      int v = -2;
      EXPECT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, &v), 0);
      EXPECT_EQ(v, pre);
      EXPECT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, &v), 0);
      EXPECT_EQ(v, print);
      int n = 0, m = 0;
      EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
      EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &m), 0);
      EXPECT_EQ(n, 3);
      EXPECT_EQ(m, 5);
      const kxtest::DenseLp after = read_lp(em.model);
      EXPECT_EQ(after.c, lp.c);
      EXPECT_EQ(after.l, lp.l);
      EXPECT_EQ(after.u, lp.u);
      EXPECT_EQ(after.types, lp.types);
    }
}

// x0 in [3, 1] (crossed bounds), x1 in [0, 4]; r0: x0 + x1 <= 5, r1: x1 >= 0.  The
// infeasibility is the column x0 alone: no row and no bound of x1 takes part.  Once
// the lower bound of x0 was found needed, the rule that an LP's IIS never holds both
// bounds of a column dropped its upper bound untested; the working model became
// feasible and every later bound (the lower bound of x1) looked needed.
TEST(IisMethods, CrossedBoundsOfOneColumnAreTheWholeIis) {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.l = {3, 0};
  lp.u = {1, 4};
  lp.b = {5, 0};
  lp.types = "LG";
  lp.a = {{1, 1}, {0, 1}};
  for (int method : {1, 4, 6}) {
    SCOPED_TRACE(method);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(load_and_solve(m, lp), KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXfindIIS(m, 3), 0);
    const Iis iis = get_iis(m);
    EXPECT_EQ(iis.rowsN, 0);
    ASSERT_GE(iis.bndsN, 1);
    for (int j : iis.cols) EXPECT_EQ(j, 0);
    const kxtest::DenseLp after = read_lp(m);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

// Models infeasible without any row: x0 in [3, 1] (an LP), or x0 integer in [0.3,
// 0.7] (a MIP), each with the rows r0: x0 + x1 <= 100, r1: x1 >= 0.  The generalized
// binary search kept the last row of its first group, which no test had shown needed.
TEST(IisMethods, BinarySearchFindsNoRowWhenNoneIsNeeded) {
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.u = {kInf, 4};
  lp.b = {100, 0};
  lp.types = "LG";
  lp.a = {{1, 1}, {0, 1}};
  for (bool integer : {false, true}) {
    lp.l = {integer ? 0.3 : 3.0, 0};
    lp.u[0] = integer ? 0.7 : 1.0;
    for (int norm : {0, 1, 4}) {
      SCOPED_TRACE(testing::Message() << "integer " << integer << ", norm " << norm);
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, lp), 0);
      int status = -1;
      if (integer) {
        ASSERT_EQ(KXloadVarType(m, "IC"), 0);
        ASSERT_EQ(KXsolveMIP(m, &status), 0);
      } else {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
        ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
      }
      ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, 3), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
      ASSERT_EQ(KXfindIIS(m, 1), 0);
      EXPECT_EQ(get_iis(m).rowsN, 0);
    }
  }
}

}  // namespace
