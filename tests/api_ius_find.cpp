// KXfindIUS on min -x0 - x2 with x0 - x1 <= 1, x2 <= 3, x >= 0: unbounded along x0 = x1
// + 1, its IUS {x0, x1}.  Fixing x0 at 0 leaves the optimum -3, fixing x1 at 0 the
// optimum -4, so both columns are sufficient.  The simplex ray and the deletion filter,
// the integer form through its relaxation, a model whose only discrete part is a
// semicontinuous column, the refusals, the counters, the report and a sub-solve
// without verdict, a quadratic model, an integer sub-solve that would not end, an
// integer model that the relaxation's set leaves infeasible; afterwards every bound,
// type and setting reads as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct Ius {
  int suf = -1, count = -1;
  std::vector<int> cols;
  std::vector<int> sorted() const {
    std::vector<int> c = cols;
    std::sort(c.begin(), c.end());
    return c;
  }
};

Ius get_ius(KXmodel m) {
  Ius s;
  std::vector<int> cols(8, -1);
  EXPECT_EQ(KXgetIUS(m, &s.suf, &s.count, cols.data()), 0);
  if (s.count >= 0) s.cols.assign(cols.begin(), cols.begin() + s.count);
  return s;
}

// Bounds, column types and the settings the run overrides.
struct State {
  std::vector<double> l, u;
  std::string types;
  std::vector<int> ints;
  bool operator==(const State &o) const {
    return l == o.l && u == o.u && types == o.types && ints == o.ints;
  }
};

State read_state(KXmodel m) {
  State s;
  int n = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  s.l.resize(n);
  s.u.resize(n);
  EXPECT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, s.l.data(), s.u.data()),
            0);
  std::string t(static_cast<size_t>(n) + 1, '\0');
  EXPECT_EQ(KXgetVarType(m, &t[0]), 0);
  s.types = t.c_str();
  for (int id : {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                 KX_IPARAM_MIP_PREPRINTLEVEL, KX_IPARAM_SOLVER_RESTART, KX_IPARAM_GOP_USE_NLPSOLVE,
                 KX_IPARAM_GOP_LSOLBRANLIM, KX_IPARAM_SOLVER_IUSOL, KX_IPARAM_ALLOW_CNTRLBREAK,
                 KX_IPARAM_LP_PRELEVEL, KX_IPARAM_SOLVER_USECUTOFFVAL, KX_IPARAM_MIP_PRELEVEL}) {
    int v = -7;
    EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0);
    s.ints.push_back(v);
  }
  return s;
}

// Loads the LP, solves it by the primal simplex (status 4) with the given presolve
// level and sets the IUS parameters.
void prepare(KXmodel m, int preLevel, int method) {
  ASSERT_EQ(kxtest::load(m, unbounded_lp()), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, preLevel), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
}

TEST(IusFind, SimplexRayAndDeletionFilter) {
  const struct {
    const char *name;
    int method, preLevel, level;
    int suf, lpCount;
  } cases[] = {
      // The kept work context of the solve holds the ray: no solve.
      {"ray, kept context", 0, 0, 2, 0, 0},
      // After a presolved solve the ray needs one primal solve of its own.
      {"ray, presolved", 0, 126, 2, 0, 1},
      {"ray, method 5", 5, 0, 2, 0, 0},
      // Level 8 fixes each candidate at 0: both make the LP optimal.
      {"ray, level 8", 0, 0, 8, 2, 2},
      {"ray, level 8, presolved", 0, 126, 8 | 2, 2, 3},
      // One solve per column.
      {"deletion", 1, 0, 2, 0, 3},
      {"deletion, level 8", 1, 126, 8, 0, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    prepare(em.model, c.preLevel, c.method);
    const State before = read_state(em.model);
    ASSERT_EQ(KXfindIUS(em.model, c.level), 0);
    const Ius ius = get_ius(em.model);
    EXPECT_EQ(ius.sorted(), std::vector<int>({0, 1}));
    EXPECT_EQ(ius.suf, c.suf);
    int v = -1;
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IUS_LPCOUNT, &v), 0);
    EXPECT_EQ(v, c.lpCount);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_IUS_COLS, &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IUS_ACT_NODE, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(read_state(em.model) == before);
    int level = 0;
    EXPECT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_IUS_ANALYZE_LEVEL, &level), 0);
    EXPECT_EQ(level, c.level);
  }
}

// The sufficient columns are those whose fixing at 0 makes the LP optimal: each one's
// optimum is that of the LP without it.
TEST(IusFind, SufficientColumnsLeaveTheLpOptimal) {
  EnvModel em;
  prepare(em.model, 0, 0);
  ASSERT_EQ(KXfindIUS(em.model, 8), 0);
  const Ius ius = get_ius(em.model);
  ASSERT_EQ(ius.suf, 2);
  const double expected[] = {-3.0, -4.0};  // fixing x0, fixing x1
  for (int k = 0; k < ius.suf; ++k) {
    EnvModel fixed;
    kxtest::DenseLp lp = unbounded_lp();
    lp.u[ius.cols[k]] = 0.0;
    ASSERT_EQ(kxtest::load(fixed.model, lp), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(fixed.model, 0, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(fixed.model, &obj), 0);
    EXPECT_NEAR(obj, expected[ius.cols[k]], 1e-9);
  }
}

// With x integer the model is studied through its relaxation and keeps its column
// types, and its integer result.
TEST(IusFind, IntegerModelThroughItsRelaxation) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, unbounded_lp()), 0);
    ASSERT_EQ(KXloadVarType(em.model, "III"), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
    const State before = read_state(em.model);
    ASSERT_EQ(KXfindIUS(em.model, 2), 0);
    EXPECT_EQ(get_ius(em.model).sorted(), std::vector<int>({0, 1}));
    EXPECT_TRUE(read_state(em.model) == before);
    EXPECT_EQ(before.types, "III");
    int mipStatus = -1;
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &mipStatus), 0);
    EXPECT_EQ(mipStatus, KX_STATUS_UNBOUNDED);
  }
}

// x2 semicontinuous in {0} u [1, 3] and no integer column: the MIP solve ends
// unbounded and the analysis takes the model as a MIP, although the statistics the
// host read before the column became semicontinuous count no binaries.
TEST(IusFind, SemicontinuousColumnWithoutIntegerColumns) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, unbounded_lp()), 0);
    int nBin = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_BIN, &nBin), 0);
    EXPECT_EQ(nBin, 0);
    const int col = 2;
    const double scL = 1.0, scU = 3.0;
    ASSERT_EQ(KXloadSemiContData(em.model, 1, &col, &scL, &scU), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
    const State before = read_state(em.model);
    ASSERT_EQ(KXfindIUS(em.model, 2), 0);
    EXPECT_EQ(get_ius(em.model).sorted(), std::vector<int>({0, 1}));
    EXPECT_TRUE(read_state(em.model) == before);
    int nSc = -1, scCol = -1;
    double lo = 0.0, up = 0.0;
    ASSERT_EQ(KXgetSemiContData(em.model, &nSc, &scCol, &lo, &up), 0);
    EXPECT_EQ(nSc, 1);
    EXPECT_EQ(scCol, 2);
    EXPECT_EQ(lo, scL);
    EXPECT_EQ(up, scU);
  }
}

TEST(IusFind, Refusals) {
  EXPECT_EQ(KXfindIUS(nullptr, 2), KXERR_ILLEGAL_NULL_POINTER);
  const struct {
    const char *name;
    double rowRhs;    // rhs of a third row x0 <= b bounding the LP, or -1 for none
    bool solve;
    int level;
    int expect;
  } cases[] = {
      {"optimal", 5, true, 2, KXERR_INFORMATION_NOT_AVAILABLE},
      {"infeasible", -1, true, 2, KXERR_INFORMATION_NOT_AVAILABLE},
      {"unsolved", 5, false, 2, KXERR_INFORMATION_NOT_AVAILABLE},
      {"level 16", 0, true, 16, KXERR_PARAMETER_OUT_OF_RANGE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    kxtest::DenseLp lp = unbounded_lp();
    if (c.rowRhs > 0) {
      // x0 <= 5 makes the LP bounded.
      lp.a.push_back({1, 0, 0});
      lp.b.push_back(c.rowRhs);
      lp.types += 'L';
    } else if (c.rowRhs < 0) {
      // x2 >= 4 contradicts x2 <= 3.
      lp.a.push_back({0, 0, 1});
      lp.b.push_back(4);
      lp.types += 'G';
    }
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    if (c.solve) {
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    }
    const State before = read_state(em.model);
    EXPECT_EQ(KXfindIUS(em.model, c.level), c.expect);
    EXPECT_TRUE(read_state(em.model) == before);
    int level = 0;
    EXPECT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_IUS_ANALYZE_LEVEL, &level), 0);
    EXPECT_EQ(level, 2);
  }
}

TEST(IusFind, SummaryAndReport) {
  EnvModel em;
  prepare(em.model, 0, 1);
  std::vector<std::string> log;
  g_log = &log;
  ASSERT_EQ(KXsetModelLogfunc(em.model, keep_log, nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 1), 0);
  ASSERT_EQ(KXfindIUS(em.model, 2), 0);
  g_log = nullptr;
  EXPECT_TRUE(logged(log, "\n\n***  IUS final results    ***\n\n"));
  EXPECT_TRUE(logged(log, "Number of necessary  columns =        2 \n"));
  EXPECT_TRUE(logged(log, "Number of sufficient columns =        0 \n"));
  EXPECT_TRUE(logged(log, "Number of nodes              =        3\n"));
  EXPECT_TRUE(logged(log, "ACTV_C"));
  const std::string path = "api_ius_find_report.txt";
  ASSERT_EQ(KXwriteIUS(em.model, path.c_str()), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  const std::string t = text.str();
  EXPECT_NE(t.find("MINIMIZE"), std::string::npos);
  EXPECT_NE(t.find("necessary column"), std::string::npos);
  EXPECT_EQ(t.find("C0000002"), std::string::npos) << t;
}

// An external LP engine that answers every solve of the analysis with status 12
// (unknown): the deletion filter ends on its first column with 2015, reports "IUS
// (partial) results", and every bound is back.
struct Engine {
  int solves = 0;
};
int optimize(KXmodel, void *data, int, int *) {
  ++static_cast<Engine *>(data)->solves;
  return 0;
}
int get_info(KXmodel, void *, int, void *) { return KXERR_INFORMATION_NOT_AVAILABLE; }
int get_solution(KXmodel m, void *, int, int *ms, int *ps, int *ds, int *bs, int *cs, int *rs,
                 double *x, double *s, double *y, double *dj, double *pobj, double *dobj,
                 double *pinf, double *dinf) {
  *ms = *ps = *ds = *bs = KX_STATUS_UNKNOWN;
  int n = 0, rows = 0;
  KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  KXgetInfo(m, KX_IINFO_NUM_CONS, &rows);
  for (int j = 0; j < n; ++j) {
    cs[j] = KX_BASTYPE_ATLO;
    x[j] = dj[j] = 0.0;
  }
  for (int i = 0; i < rows; ++i) {
    rs[i] = i;
    s[i] = y[i] = 0.0;
  }
  *pobj = *dobj = *pinf = *dinf = 0.0;
  return 0;
}

TEST(IusFind, SubSolveWithoutVerdictEndsPartialWithBoundsBack) {
  Engine engine;
  EnvModel em;
  ASSERT_EQ(install_engine(em.env, &engine, optimize, get_info, get_solution), 0);
  ASSERT_EQ(kxtest::load(em.model, unbounded_lp()), 0);
  int status = KX_STATUS_UNBOUNDED, err = 0;
  ASSERT_EQ(KXloadModelStatus(em.model, &status, &err), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  std::vector<std::string> log;
  g_log = &log;
  ASSERT_EQ(KXsetModelLogfunc(em.model, keep_log, nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 1), 0);
  const State before = read_state(em.model);
  EXPECT_EQ(KXfindIUS(em.model, 2), KXERR_INTERNAL_ERROR);
  g_log = nullptr;
  EXPECT_EQ(engine.solves, 1);
  EXPECT_TRUE(logged(log, "IUS (partial) results"));
  EXPECT_EQ(get_ius(em.model).count, 0);
  EXPECT_TRUE(read_state(em.model) == before);
}

// min -x1 with r0: x0 >= 1 and r1: x1 - x2 <= 0, x >= 0: unbounded along x1 = x2, and
// infeasible once x0 is fixed at 0.  The deletion filter cannot fix x0, so x0 stays in
// the model and in the set; fixing x1 or x2 at 0 then bounds the LP.  The model with
// the columns outside the set fixed at 0 is unbounded, as the set promises.
TEST(IusFind, DeletionFilterKeepsAColumnThatFeasibilityNeeds) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {0, -1, 0};
  lp.l = {0, 0, 0};
  lp.u = {kInf, kInf, kInf};
  lp.b = {1, 0};
  lp.types = "GL";
  lp.a = {{1, 0, 0}, {0, 1, -1}};
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  const State before = read_state(em.model);
  ASSERT_EQ(KXfindIUS(em.model, 2), 0);
  const Ius ius = get_ius(em.model);
  EXPECT_EQ(ius.sorted(), std::vector<int>({0, 1, 2}));
  EXPECT_EQ(ius.suf, 0);
  EXPECT_TRUE(read_state(em.model) == before);
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
}

// max x0 with x0 >= 0, x1 <= 1, x2 >= 2, r0: x0 - x1 >= 0, r1: x1 - x2 >= -1:
// unbounded along x0.  Fixing x1 at 0 first makes the model infeasible (x2 <= 1), so x1
// looks needed; but x2, tested next, is fixed at 0 below its lower bound, and with x2 at
// 0 the model stays unbounded with x1 fixed too.  The IUS is {x0} alone.
TEST(IusFind, DeletionFilterDropsAColumnThatALaterFixingFreed) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 0, 0};
  lp.l = {0, -kInf, 2};
  lp.u = {kInf, 1, kInf};
  lp.b = {0, -1};
  lp.types = "GG";
  lp.a = {{1, -1, 0}, {0, 1, -1}};
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  const State before = read_state(em.model);
  ASSERT_EQ(KXfindIUS(em.model, 2), 0);
  const Ius ius = get_ius(em.model);
  EXPECT_EQ(ius.cols, std::vector<int>({0}));
  int count = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_IUS_COLS, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(read_state(em.model) == before);
}

// min x0^2 - x1 - x2 with r0: x0 + x1 >= 1, r1: x2 <= 2, x >= 0: unbounded along x1.
// Fixing x0 or x2 at 0 leaves it unbounded, fixing x1 at 0 bounds it, so the IUS is
// {x1}.  The sub-solves after the first went to the dual simplex method, which takes
// no quadratic model, and the run ended with 2006 and nothing found.
TEST(IusFind, QuadraticModelThroughTheDeletionFilter) {
  kxtest::DenseLp lp;
  lp.c = {0, -1, -1};
  lp.l = {0, 0, 0};
  lp.u = {kInf, kInf, kInf};
  lp.b = {1, 2};
  lp.types = "GL";
  lp.a = {{1, 1, 0}, {0, 0, 1}};
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(kxtest::load_quad_terms(em.model, {{-1, 0, 0, 2.0}}), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
    ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    const State before = read_state(em.model);
    ASSERT_EQ(KXfindIUS(em.model, 2), 0);
    const Ius ius = get_ius(em.model);
    EXPECT_EQ(ius.sorted(), std::vector<int>({1}));
    EXPECT_EQ(ius.suf, 0);
    EXPECT_TRUE(read_state(em.model) == before);
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  }
}

// Two equalities over integer x1, x3, x4 and continuous x2 with no integer solution
// (3 r1 + 4 r2 reads -18 x1 + 8 x3 - 6 x4 = 49, even against odd) and no cost; x0 and
// x1 are free, so branch and bound never closes on it.  (A single equality such as
// 3 (-x0 + 3 x1 - x2) = -28 no longer serves: MIP presolve finds it infeasible.)  The
// host's MIP solve stops at its iteration limit (status 12), the host lifts the limit
// and asks for an IUS.  The columns are tested by integer sub-solves; the first of them
// (x0 fixed at 0) branched for ever.  Now it stops at its own limit without a verdict: the run ends
// partial with nothing found, and every bound, type and setting is back, the lifted
// MIP limit too.
TEST(IusFind, IntegerSubSolveWithoutVerdictEndsTheRun) {
  kxtest::DenseLp lp;
  lp.c = {0, 0, 0, 0, 0};
  lp.l = {-kInf, -kInf, 3, -3, 3};
  lp.u = {kInf, kInf, kInf, -2, kInf};
  lp.b = {2, 7, 7};
  lp.types = "LEE";
  lp.a = {{4, -2, -4, -2, -2}, {0, -2, 4, 0, -2}, {0, -3, -3, 2, 0}};
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXloadVarType(em.model, "CICII"), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ITRLIM, 20000), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), KXERR_ITERATION_LIMIT_REACHED);
    ASSERT_EQ(status, KX_STATUS_UNKNOWN);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ITRLIM, -1), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    const State before = read_state(em.model);
    EXPECT_EQ(KXfindIUS(em.model, 2), KXERR_INTERNAL_ERROR);
    EXPECT_EQ(get_ius(em.model).count, 0);
    int mips = -1;
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_IUS_MIPCOUNT, &mips), 0);
    EXPECT_EQ(mips, 1);
    EXPECT_TRUE(read_state(em.model) == before);
    double limit = 0.0;
    EXPECT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_MIP_ITRLIM, &limit), 0);
    EXPECT_EQ(limit, -1.0);
  }
}

// min -z with r0: -2 x0 + 3 y = 5, r1: z - w <= 0, y integer, x0 free, z, w >= 0:
// unbounded along z = w.  On the relaxation the column deletion filter fixes x0 (y =
// 5/3 still fits) and keeps {y, z, w}; with x0 fixed at zero the model itself has no
// integer point (3 y = 5), so that set leaves it infeasible, not unbounded.  Its one
// IUS is {x0, z, w}: fixing y at 0 leaves x0 = -2.5, fixing x0 as well leaves 0 = 5.
// Whether y has a finite range does not matter.
struct IntegerRangeCase {
  const char *name;
  double yLower, yUpper;
};

const IntegerRangeCase kIntegerRanges[] = {
    {"y in [0, 10]", 0.0, 10.0},
    {"y free", -kInf, kInf},
};

TEST(IusFind, RelaxationSetThatLeavesTheIntegerModelInfeasibleIsNotKept) {
  for (const IntegerRangeCase &c : kIntegerRanges) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp;
    lp.c = {0, 0, -1, 0};
    lp.l = {-kInf, c.yLower, 0, 0};
    lp.u = {kInf, c.yUpper, kInf, kInf};
    lp.b = {5, 0};
    lp.types = "EL";
    lp.a = {{-2, 3, 0, 0}, {0, 0, 1, -1}};
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(KXloadVarType(em.model, "CICC"), 0);
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_METHOD, 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXfindIUS(em.model, 2), 0);
    EXPECT_EQ(get_ius(em.model).sorted(), std::vector<int>({0, 2, 3}));
    const kxtest::DenseLp after = read_lp(em.model);
    EXPECT_EQ(after.l, lp.l);
    EXPECT_EQ(after.u, lp.u);
    char types[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(KXgetVarType(em.model, types), 0);
    EXPECT_EQ(std::string(types, 4), "CICC");
  }
}

}  // namespace
