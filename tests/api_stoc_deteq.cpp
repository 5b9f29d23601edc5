// The deterministic equivalents in detail: names, the layout of the chance-constrained
// equivalent with an equality row and repeated parameter values, a core loaded out of
// stage order, and the equivalents of instruction-list cores.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

double evobj(KXmodel m) {
  double v = -1.0;
  EXPECT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &v), 0);
  return v;
}

std::string col_name(KXmodel m, int j) {
  char b[256] = {0};
  EXPECT_EQ(KXgetVariableNamej(m, j, b), 0);
  return b;
}

std::string row_name(KXmodel m, int i) {
  char b[256] = {0};
  EXPECT_EQ(KXgetConstraintNamei(m, i, b), 0);
  return b;
}

void name_bug(KXmodel m) {
  char c0[] = "C0", c1[] = "C1", c2[] = "C2", c3[] = "C3";
  char *rows[] = {c0, c1, c2, c3};
  char v1[] = "x01", v2[] = "x02", v3[] = "x03", v4[] = "x04", v5[] = "x05", v6[] = "x06";
  char *cols[] = {v1, v2, v3, v4, v5, v6};
  ASSERT_EQ(KXloadNameData(m, "BUG", nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
}

TEST(StocDeteq, NamesAtNameLevelThree) {
  EnvModel em;
  ASSERT_EQ(stocbug::load_core(em.model), 0);
  name_bug(em.model);
  ASSERT_EQ(stocbug::load_stages(em.model), 0);
  ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
  const int rows[] = {1, 2, 3};
  const double s0[] = {1, 1, 0}, s1[] = {0, 1, 0};
  ASSERT_EQ(stocbug::add_scenario(em.model, 0, rows, s0), 0);
  ASSERT_EQ(stocbug::add_scenario(em.model, 1, rows, s1), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NAMEDATA_LEVEL, 3), 0);
  int err = 0;
  KXmodel e = KXgetDeteqModel(em.model, 1, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(col_name(e, 0), "x01_SC000000");
  EXPECT_EQ(col_name(e, 6 + 4), "x05_SC000001");
  EXPECT_EQ(row_name(e, 4 + 1), "C1_SC000001");
  EXPECT_EQ(row_name(e, 8), "NAC00000000");
  EXPECT_EQ(row_name(e, 10), "NAC00000002");
  char title[256] = {0};
  ASSERT_EQ(KXgetNameData(e, title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(title, "BUG_DETEQ");
  KXmodel i = KXgetDeteqModel(em.model, 0, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(col_name(i, 0), "x01_ND000000");
  EXPECT_EQ(col_name(i, 3), "x04_ND000001");
  EXPECT_EQ(col_name(i, 8), "x06_ND000002");
  EXPECT_EQ(row_name(i, 0), "C0_ND000000");
  EXPECT_EQ(row_name(i, 6), "C3_ND000002");
}

// min x + 2y, x in [0, 10] (stage 0), y in [0, 10] (stage 1), and the stage-1 equality
// x + y = d with d = 5, 5, 7 at 0.4, 0.3, 0.3 held with probability 0.6: the scenarios
// d = 5 share one realization, whose row holds; x = 5.
void load_equality_chance(KXmodel m) {
  const double c[] = {1, 2}, b[] = {0}, lb[] = {0, 0}, ub[] = {10, 10};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, "E", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.4, 0.3, 0.3}, d[] = {5, 5, 7};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
  const int cc[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 1, cc, 0.6, 0), 0);
}

TEST(StocDeteq, ChanceEqualityRowAndSharedRealization) {
  EnvModel em;
  load_equality_chance(em.model);
  int err = 0;
  KXmodel c = KXgetDeteqModel(em.model, 2, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(c, nullptr);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetInfo(c, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(c, KX_IINFO_NUM_CONS, &m), 0);
  // x, y, two indicators; the row and its companion for d = 5, the same for d = 7, and
  // the probability row.
  EXPECT_EQ(n, 4);
  ASSERT_EQ(m, 5);
  std::vector<double> obj(4), rhs(5), lo(4), up(4), val(32);
  std::vector<int> beg(5), len(4), idx(32);
  std::vector<char> types(6, 0);
  ASSERT_EQ(KXgetLPData(c, nullptr, nullptr, obj.data(), rhs.data(), types.data(), beg.data(), len.data(),
                        val.data(), idx.data(), lo.data(), up.data()),
            0);
  EXPECT_EQ(std::string(types.data(), 5), "LLLLL");
  EXPECT_EQ(rhs, (std::vector<double>{5, -5, 7, -7, 0.4}));
  const double M = 1e7;
  auto entry = [&](int col, int row) {
    for (int k = beg[col]; k < beg[col] + len[col]; ++k)
      if (idx[k] == row) return val[k];
    return 0.0;
  };
  EXPECT_DOUBLE_EQ(entry(2, 0), -M);
  EXPECT_DOUBLE_EQ(entry(2, 1), -M);
  EXPECT_DOUBLE_EQ(entry(3, 2), -M);
  EXPECT_DOUBLE_EQ(entry(3, 3), -M);
  EXPECT_NEAR(entry(2, 4), 0.7, 1e-12);
  EXPECT_NEAR(entry(3, 4), 0.3, 1e-12);
  EXPECT_EQ(lo[2], 0.0);
  EXPECT_EQ(up[3], 1.0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(evobj(em.model), 5.0, 1e-9);
  int violated = -1;
  ASSERT_EQ(KXgetStocCCPInfo(em.model, 2311, 0, 0, &violated), 0);
  EXPECT_EQ(violated, 1);
}

// Programs the chance-constrained equivalent does not take: a stochastic row outside
// every chance constraint, and a stochastic cost.
TEST(StocDeteq, ChanceRefusals) {
  for (int which = 0; which < 2; ++which) {
    EnvModel em;
    const double c[] = {1, 2}, b[] = {0, 0}, lb[] = {0, 0}, ub[] = {10, 10};
    const int starts[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
    const double a[] = {1, 1, 1, -1};
    ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, "GG", 4, starts, nullptr, a, rows, lb, ub), 0);
    const int rs[] = {1, 1}, cs[] = {0, 1};
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    const double p[] = {0.5, 0.5}, d[] = {1, 2};
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 0, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
    if (which == 0) {
      ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
    } else {
      ASSERT_EQ(KXaddDiscreteIndep(em.model, KX_ROW_OBJECTIVE, 1, -1, 2, p, d, KX_REPLACE), 0);
    }
    const int cc[] = {0};
    ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, 0.5, 0), 0);
    int err = 0;
    EXPECT_EQ(KXgetDeteqModel(em.model, 2, &err), nullptr);
    EXPECT_EQ(err, which == 0 ? KXERR_STOCHASTIC_ROWS_NOT_IN_CHANCE_CONSTRAINTS : KXERR_MODEL_DATA_INCONSISTENT);
  }
}

// The bug program with its rows and columns loaded out of stage order: the scenario
// arrays come back in the loaded order.
TEST(StocDeteq, PermutedCoreInLoadedOrder) {
  const std::vector<int> rowOrder = {3, 0, 2, 1}, colOrder = {4, 0, 5, 1, 3, 2};
  EnvModel em;
  ASSERT_EQ(stocbug::load_core(em.model, rowOrder, colOrder), 0);
  ASSERT_EQ(stocbug::load_stages(em.model, rowOrder, colOrder), 0);
  ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
  // Loaded rows of C1, C2, C3.
  const int rows[] = {3, 2, 0};
  const double s0[] = {1, 1, 0}, s1[] = {0, 1, 0};
  ASSERT_EQ(stocbug::add_scenario(em.model, 0, rows, s0), 0);
  ASSERT_EQ(stocbug::add_scenario(em.model, 1, rows, s1), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(evobj(em.model), 0.5, 1e-9);
  std::vector<double> c(6), b(4), val(16), lo(6), up(6);
  std::vector<int> beg(7), len(6), idx(16);
  ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, c.data(), b.data(), nullptr, beg.data(), len.data(), val.data(),
                        idx.data(), lo.data(), up.data()),
            0);
  const double *scen[2] = {s0, s1};
  for (int j = 0; j < 2; ++j) {
    std::vector<double> x(6), y(4);
    double obj = 0.0;
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), &obj), 0);
    ASSERT_EQ(KXgetScenarioSlacks(em.model, j, y.data()), 0);
    std::vector<double> bj = b;
    for (int k = 0; k < 3; ++k) bj[static_cast<size_t>(rows[k])] = scen[j][k];
    std::vector<double> act(4, 0.0);
    double cx = 0.0;
    for (int col = 0; col < 6; ++col) {
      cx += c[col] * x[col];
      for (int k = beg[col]; k < beg[col] + len[col]; ++k) act[static_cast<size_t>(idx[k])] += val[k] * x[col];
    }
    EXPECT_NEAR(cx, obj, 1e-9) << j;
    EXPECT_NEAR(obj, 0.5, 1e-9) << j;
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(act[i], bj[i] - 1e-9) << j << " " << i;
      EXPECT_NEAR(y[i], bj[i] - act[i], 1e-9) << j << " " << i;
    }
    // First-stage columns x01..x03 sit at loaded positions 1, 3 and 5.
    for (int col : {1, 3, 5}) EXPECT_NEAR(x[col], 0.0, 1e-9);
  }
}

// An instruction-list core: min x (+ x * x with the nonlinear objective) over x in
// [0, 10] (stage 0) and y (stage 1), with the stage-1 row x + y - p >= 0 where the
// parameter p is 1, 2, 3 at 0.5, 0.3, 0.2.
void load_ilist_core(KXmodel m, bool quadratic, double yUpper) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {1.0};
  if (quadratic) im.objective.var(0).var(0).op(EP_MULTIPLY).var(1).op(EP_PLUS);
  else im.objective.var(0);
  im.rows = {Code().var(0).var(1).op(EP_PLUS).op(EP_PUSH_SPAR, 0).op(EP_MINUS)};
  im.rowTypes = "G";
  im.lower = {0.0, 0.0};
  im.upper = {10.0, yUpper};
  ASSERT_EQ(im.load(m), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_MAP_MPI2LP, 0), 0);
  const int stages[] = {1};
  const double values[] = {1.0};
  ASSERT_EQ(KXloadStocParData(m, stages, values), 0);
  const double p[] = {0.5, 0.3, 0.2}, d[] = {1, 2, 3};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, 0, 0, 3, p, d, KX_REPLACE), 0);
}

TEST(StocDeteq, InstructionListExplicitEquivalent) {
  for (int addMpi = 0; addMpi < 2; ++addMpi) {
    EnvModel em;
    load_ilist_core(em.model, false, 0.0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_ADD_MPI, addMpi), 0);
    int err = 0;
    EXPECT_EQ(KXgetDeteqModel(em.model, 0, &err), nullptr);
    EXPECT_EQ(err, KXERR_FEATURE_NOT_YET_SUPPORTED);
    KXmodel e = KXgetDeteqModel(em.model, 1, &err);
    ASSERT_EQ(err, 0) << addMpi;
    ASSERT_NE(e, nullptr);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetInfo(e, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(e, KX_IINFO_NUM_CONS, &m), 0);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(m, 3 + 2);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0) << addMpi;
    // x must cover the largest demand in every copy.
    EXPECT_NEAR(evobj(em.model), 3.0, 1e-7) << addMpi;
    std::vector<double> x(2);
    double obj = 0.0;
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 1, x.data(), &obj), 0);
    EXPECT_NEAR(x[0], 3.0, 1e-7);
    EXPECT_NEAR(obj, 3.0, 1e-7);
  }
}

TEST(StocDeteq, InstructionListNonlinearAndGlobal) {
  for (int topopt : {0, 7}) {
    EnvModel em;
    load_ilist_core(em.model, true, 10.0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_TOPOPT, topopt), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0) << topopt;
    // E = x^2 + 0.5 (1 - x) + 0.3 (2 - x) + 0.2 (3 - x) for x <= 1: x = 0.5.
    EXPECT_NEAR(evobj(em.model), 0.25 - 0.5 + 1.7, 1e-5) << topopt;
    std::vector<double> x(2);
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x.data(), nullptr), 0);
    EXPECT_NEAR(x[0], 0.5, 1e-4);
  }
}

TEST(StocDeteq, InstructionListChanceEquivalent) {
  EnvModel em;
  load_ilist_core(em.model, false, 0.0);
  const int cc[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, 0.75, 0), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NAMEDATA_LEVEL, 3), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(evobj(em.model), 2.0, 1e-7);
  int violated = -1;
  ASSERT_EQ(KXgetStocCCPInfo(em.model, 2311, 0, 0, &violated), 0);
  EXPECT_EQ(violated, 1);
  int err = 0;
  KXmodel c = KXgetDeteqModel(em.model, 2, &err);
  ASSERT_NE(c, nullptr);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetInfo(c, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(c, KX_IINFO_NUM_CONS, &m), 0);
  // x, y and one indicator per demand; one row per demand and the probability row.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(col_name(c, 2), "ZZ0_SC000000");
  EXPECT_EQ(row_name(c, 3), "P_CC0");
}

TEST(StocDeteq, ParameterNamesLoadedAndReleased) {
  EnvModel em;
  load_ilist_core(em.model, false, 0.0);
  char demand[] = "demand";
  char *names[] = {demand};
  ASSERT_EQ(KXloadStocParNames(em.model, 1, names), 0);
  char buf[64] = {0};
  ASSERT_EQ(KXgetStocParName(em.model, 0, buf), 0);
  EXPECT_STREQ(buf, "demand");
  int index = -1;
  ASSERT_EQ(KXgetStocParIndex(em.model, "demand", &index), 0);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(KXloadStocParNames(em.model, 0, names), 0);
  ASSERT_EQ(KXgetStocParName(em.model, 0, buf), 0);
  EXPECT_STREQ(buf, "SP000000");
  EXPECT_NE(KXgetStocParIndex(em.model, "demand", &index), 0);
}

// Stage-block decomposition asked for a chance-constrained program: its equivalent is
// solved as a one-scenario two-stage program by the decomposition solver, to the
// optimum of the equivalent solved whole.
TEST(StocDeteq, ChanceProgramUnderStageBlockMethod) {
  double whole = 0.0;
  {
    EnvModel ref;
    load_equality_chance(ref.model);
    int st = 0;
    ASSERT_EQ(KXsolveSP(ref.model, &st), 0);
    ASSERT_EQ(KXgetStocInfo(ref.model, KX_DINFO_STOC_EVOBJ, -1, &whole), 0);
  }
  EnvModel em;
  load_equality_chance(em.model);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 3), 0);
  int status = 0;
  EXPECT_EQ(KXsolveSP(em.model, &status), 0);
  double obj = 0.0;
  ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  EXPECT_NEAR(obj, whole, 1e-6 * (1.0 + std::fabs(whole)));
  int method = 0;
  ASSERT_EQ(KXgetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, &method), 0);
  EXPECT_EQ(method, 3);
}

// x in [0, 6] in stage 0 (cost 2); y in [0, 6] (cost -3) and a penalty p in [0, 100]
// (cost 30) in stage 1; the stage-1 rows 4x + 3y <= d with d in {6, 1} at 1/3 and 2/3,
// under a chance constraint of sense 'L' at level 0.9, and y - p <= 3.  The chance row
// may hold with probability at most 0.9, so both realizations may be switched off:
// x = 0, y = 3, objective -9.  The scenarios alone reach only -6 and -1, so the
// smallest of them bounds nothing here: as an objective cut it stopped the
// decomposition at -6.
void load_chance_at_most(KXmodel m) {
  const double c[] = {2, -3, 30}, b[] = {6, 3}, lb[] = {0, 0, 0}, ub[] = {6, 6, 100};
  const int starts[] = {0, 1, 3, 4}, rows[] = {0, 0, 1, 1};
  const double a[] = {4, 3, 1, -1};
  ASSERT_EQ(KXloadLPData(m, 2, 3, KX_MIN, 0.0, c, b, "LL", 4, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1, 1}, cs[] = {0, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {1.0 / 3, 2.0 / 3}, d[] = {6, 1};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
  const int cc[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(m, 'L', 1, cc, 0.9, 0), 0);
}

// A chance program solved by the given method: its status, objective and the point of
// scenario 0.
struct ChanceRun {
  int status = 0;
  double obj = 0.0;
  std::vector<double> x = std::vector<double>(3, -1.0);
};

void run_chance(void (*load)(KXmodel), int method, ChanceRun *r) {
  EnvModel em;
  load(em.model);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
  ASSERT_EQ(KXsolveSP(em.model, &r->status), 0);
  ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &r->obj), 0);
  ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, r->x.data(), nullptr), 0);
}

TEST(StocDeteq, ChanceAtMostUnderStageBlockMethod) {
  for (int method : {0, 3}) {
    SCOPED_TRACE(method);
    ChanceRun r;
    run_chance(load_chance_at_most, method, &r);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -9.0, 1e-6);
    EXPECT_NEAR(r.x[0], 0.0, 1e-6);
    EXPECT_NEAR(r.x[1], 3.0, 1e-6);
  }
}

// a in [0, 4] in stage 0 (cost -1); y in [0, 9] (cost -2) and a penalty p in [0, 100]
// (cost 30) in stage 1; the rows y <= d0 and 2a + y <= d1 under one chance constraint
// of level 0.6, d0 in {3, 9} at 1/4 and 3/4, d1 in {6, 7, 9} at 1/6, 1/3 and 1/2, and
// y + p >= 5.  y = 7 keeps both rows with probability 3/4 * 5/6 = 0.625; y = 9 only
// with 3/8.  The optimum is a = 0, y = 7, objective -14.  The rows are switched off by
// binaries with a big-M of 1e7, so a master solved with the environment's integrality
// tolerance (1e-6) could leave a binary at 2e-7 and a row violated by 2: y = 9.
void load_joint_chance(KXmodel m) {
  const double c[] = {-1, -2, 30}, b[] = {7, 6, 5}, lb[] = {0, 0, 0}, ub[] = {4, 9, 100};
  const int starts[] = {0, 1, 4, 5}, rows[] = {1, 0, 1, 2, 2};
  const double a[] = {2, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0.0, c, b, "LLG", 5, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1, 1, 1}, cs[] = {0, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p0[] = {0.25, 0.75}, d0[] = {3, 9}, p1[] = {1.0 / 6, 1.0 / 3, 0.5}, d1[] = {6, 7, 9};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 2, p0, d0, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 3, p1, d1, KX_REPLACE), 0);
  const int cc[] = {0, 1};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 2, cc, 0.6, 0), 0);
}

TEST(StocDeteq, JointChanceUnderStageBlockMethodKeepsIntegralityTolerance) {
  for (int method : {0, 3}) {
    SCOPED_TRACE(method);
    ChanceRun r;
    run_chance(load_joint_chance, method, &r);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(r.obj, -14.0, 1e-5);
    EXPECT_NEAR(r.x[1], 7.0, 1e-5);
  }
}

// x in [0, 8] in stage 0 (cost 1); y1 in [0, 3] (cost 3) and y2 in [0, 9] (cost 2) in
// stage 1; the stage-1 rows -2 y1 + y2 <= -3, y1 - 3 y2 <= d1, -3 y1 = d2 and
// -x - 2 y1 + 2 y2 >= d3, the last three under one chance constraint of level 0.1,
// with five scenarios of unequal probability.  Only scenario 3 (d2 = -5, y1 = 5/3)
// can hold its rows at a cost below 7: the optimum is 5.  With an integrality
// tolerance of 1 / M an indicator of 8e-8 switched the rows of scenario 3 off by 0.8
// and the solve reported 4.5 at y1 = 1.5, where no scenario's rows hold.
const double kTinyIndicatorProb[] = {7.0 / 60, 11.0 / 60, 12.0 / 60, 11.0 / 60, 19.0 / 60};
const double kTinyIndicatorRhs[5][3] = {{1, -13, -7}, {-1, -9, -11}, {5, -7, -13}, {5, -5, -13}, {5, -11, -9}};

void load_tiny_indicator(KXmodel m) {
  const double c[] = {1, 3, 2}, b[] = {-3, 3, -9, -9}, lb[] = {0, 0, 0}, ub[] = {8, 3, 9};
  const int starts[] = {0, 1, 5, 8}, rows[] = {3, 0, 1, 2, 3, 0, 1, 3};
  const double a[] = {-1, -2, 1, -3, -2, 1, -3, 2};
  ASSERT_EQ(KXloadLPData(m, 4, 3, KX_MIN, 0.0, c, b, "LLEG", 8, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1, 1, 1, 1}, cs[] = {0, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const int sr[] = {1, 2, 3}, sc[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  for (int j = 0; j < 5; ++j)
    ASSERT_EQ(KXaddScenario(m, j, -1, 1, kTinyIndicatorProb[j], 3, sr, sc, nullptr, kTinyIndicatorRhs[j], KX_REPLACE),
              0);
  const int cc[] = {1, 2, 3};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 3, cc, 0.1, 0), 0);
}

TEST(StocDeteq, ChanceIndicatorsSwitchRowsOffOnlyWhenOne) {
  for (int method : {0, 3}) {
    SCOPED_TRACE(method);
    ChanceRun r;
    run_chance(load_tiny_indicator, method, &r);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 5.0, 1e-6);
    // The probability of the scenarios whose chance rows hold at the point.
    const double y1 = r.x[1], y2 = r.x[2], x = r.x[0];
    double held = 0.0;
    for (int j = 0; j < 5; ++j) {
      const double *d = kTinyIndicatorRhs[j];
      if (y1 - 3 * y2 <= d[0] + 1e-6 && std::fabs(-3 * y1 - d[1]) <= 1e-6 && -x - 2 * y1 + 2 * y2 >= d[2] - 1e-6)
        held += kTinyIndicatorProb[j];
    }
    EXPECT_GE(held, 0.1);
  }
}

// Chance rows whose realizations cannot hold together.  min 4x - y with x in [0, 9]
// (stage 0), y in [0, 10], and the stage-1 equality 4x + y = d, d in {-3, 2, 1} at 1/4,
// 1/2, 1/4: d = -3 never holds, so a level of 0.75 asks d = 2 and d = 1 at once and the
// program is infeasible; at level 0.5 only d = 2 holds: x = 0, y = 2, and the other two
// scenarios are violated.  The joint case: min x0 - 2 x1 - 2 x2 with x0, x1 in stage 0,
// x1 + x2 >= 9 and x0 + 4 x1 - 2 x2 <= 0 (so x1 <= 4.5), and the pair x1 >= d,
// 3 x0 - 2 x1 + x2 <= 2 with d in {9, 8} held with probability 0.3: no realization holds.
// The equivalent's MIP presolve lost the rows of a realization and answered optimal.
void load_exclusive_equalities(KXmodel m, double level) {
  const double c[] = {4, -1}, b[] = {-1}, lb[] = {0, 0}, ub[] = {9, 10};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {4, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, "E", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.25, 0.5, 0.25}, d[] = {-3, 2, 1};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
  const int cc[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 1, cc, level, 0), 0);
}

void load_exclusive_joint(KXmodel m) {
  const double c[] = {1, -2, -2}, b[] = {9, 9, 4, 0}, lb[] = {0, 0, 0}, ub[] = {6, 10, 9};
  const int starts[] = {0, 2, 6, 9}, rows[] = {2, 3, 0, 1, 2, 3, 0, 2, 3};
  const double a[] = {3, 1, 1, 1, -2, 4, 1, 1, -2};
  ASSERT_EQ(KXloadLPData(m, 4, 3, KX_MIN, 0.0, c, b, "GGLL", 9, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1, 1, 1, 1}, cs[] = {0, 0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double half[] = {0.5, 0.5}, d1[] = {9, 8}, p2[] = {0.25, 0.75}, d2[] = {2, 2};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, half, d1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 2, KX_COL_RHS, -1, 2, p2, d2, KX_REPLACE), 0);
  const int cc[] = {2, 1};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 2, cc, 0.3, 0), 0);
}

TEST(StocDeteq, ChanceRowsThatCannotHoldTogether) {
  struct Case {
    const char *name;
    void (*load)(KXmodel);
    int status;
    double obj;
    int violated;
  };
  const Case table[] = {
      {"equalities at 0.75", [](KXmodel m) { load_exclusive_equalities(m, 0.75); }, KX_STATUS_INFEASIBLE, 0, 0},
      {"joint pair at 0.3", load_exclusive_joint, KX_STATUS_INFEASIBLE, 0, 0},
      {"equalities at 0.5", [](KXmodel m) { load_exclusive_equalities(m, 0.5); }, KX_STATUS_OPTIMAL, -2, 2},
  };
  for (const Case &c : table) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    c.load(em.model);
    ASSERT_FALSE(HasFatalFailure());
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    ASSERT_EQ(status, c.status);
    if (c.status != KX_STATUS_OPTIMAL) continue;
    EXPECT_NEAR(evobj(em.model), c.obj, 1e-7);
    double x[2] = {-1, -1};
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
    EXPECT_NEAR(x[0], 0.0, 1e-7);
    EXPECT_NEAR(x[1], 2.0, 1e-7);
    int violated = -1;
    ASSERT_EQ(KXgetStocCCPInfo(em.model, 2311, 0, 0, &violated), 0);
    EXPECT_EQ(violated, c.violated);
  }
}

// An event of the first stage splits the root into first-stage nodes, one per outcome.
// min x1 + 1.5 x2 + 4 y1 + 5 y2 with x1 + x2 <= 10, x1 + y1 >= d, x2 + y2 >= 4, x
// integer; the upper bound of x1 is 4 or 8 (1/2 each) in the first stage, d is 2 or 5
// (0.3, 0.7) in the second.  Each first-stage node decides for itself: x = (4, 4) at
// cost 12.8 and x = (5, 4) at cost 11, so EVOBJ is 11.9 in both equivalents, whichever
// bound comes first.
TEST(StocDeteq, FirstStageEventWeighsEveryRootByItsProbability) {
  for (int order = 0; order < 2; ++order) {
    for (int type : {0, 1}) {
      EnvModel em;
      const double c[] = {1, 1.5, 4, 5}, b[] = {10, 3, 4}, lb[] = {0, 0, 0, 0}, ub[] = {8, 1e30, 1e30, 1e30};
      const int starts[] = {0, 2, 4, 5, 6}, rows[] = {0, 1, 0, 2, 1, 2};
      const double a[] = {1, 1, 1, 1, 1, 1};
      ASSERT_EQ(KXloadLPData(em.model, 3, 4, KX_MIN, 0.0, c, b, "LGG", 6, starts, nullptr, a, rows, lb, ub), 0);
      ASSERT_EQ(KXloadVarType(em.model, "IICC"), 0);
      const int rs[] = {0, 1, 1}, cs[] = {0, 0, 1, 1};
      ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
      ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
      const double half[] = {0.5, 0.5}, bounds[2][2] = {{4, 8}, {8, 4}}, pd[] = {0.3, 0.7}, d[] = {2, 5};
      ASSERT_EQ(KXaddDiscreteIndep(em.model, KX_ROW_UPPER_BOUND, 0, -1, 2, half, bounds[order], KX_REPLACE), 0);
      ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, KX_COL_RHS, -1, 2, pd, d, KX_REPLACE), 0);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 0), 0);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, type), 0);
      int status = 0;
      ASSERT_EQ(KXsolveSP(em.model, &status), 0) << type;
      EXPECT_NEAR(evobj(em.model), 11.9, 1e-9) << "deteq type " << type << ", bound order " << order;
    }
  }
}

}  // namespace
