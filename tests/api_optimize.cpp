// KXoptimize on linear models through the public interface: small LPs with optima
// derived by hand, infeasible and unbounded models, limits and interrupts, models
// without rows or columns, re-optimisation and warm starts, and random LPs whose
// solutions must satisfy the optimality conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

using Lp = kxtest::DenseLp;
using kxtest::load;

class Optimize : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  void TearDown() override {
    if (model) {
      EXPECT_EQ(KXdeleteModel(&model), 0);
    }
    KXdeleteEnv(&env);
  }
  void fresh_model() {
    ASSERT_EQ(KXdeleteModel(&model), 0);
    int rc = -1;
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  int info_int(int item) {
    int v = -12345;
    EXPECT_EQ(KXgetInfo(model, item, &v), 0) << "item " << item;
    return v;
  }
  double info_dou(int item) {
    double v = -12345.0;
    EXPECT_EQ(KXgetInfo(model, item, &v), 0) << "item " << item;
    return v;
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

using Solution = kxtest::LpSolution;
using kxtest::read_solution;

// Optimality conditions, with duals y = d(objective)/d(b), reduced costs
// d = c - A'y and slacks s = b - Ax: primal feasibility, dual feasibility by the
// objective sense, complementary slackness, and equal primal and dual objectives.
void expect_optimal(const Lp &lp, const Solution &sol, double tol) {
  const int m = lp.rows(), n = lp.cols();
  const double sg = lp.sense == KX_MIN ? 1.0 : -1.0;  // conditions below are for min
  double pobj = lp.objConst, dobj = lp.objConst;
  for (int j = 0; j < n; ++j) pobj += lp.c[j] * sol.x[j];
  EXPECT_NEAR(sol.obj, pobj, tol * (1.0 + std::fabs(pobj)));
  for (int i = 0; i < m; ++i) {
    double ax = 0.0;
    for (int j = 0; j < n; ++j) ax += lp.a[i][j] * sol.x[j];
    const double scale = 1.0 + std::fabs(lp.b[i]);
    EXPECT_NEAR(sol.s[i], lp.b[i] - ax, tol * scale) << "slack of row " << i;
    const char t = lp.types[i];
    const double y = sg * sol.y[i];
    if (t == 'L') {
      EXPECT_LE(ax, lp.b[i] + tol * scale) << "row " << i;
      EXPECT_LE(y, tol) << "dual of row " << i;
    } else if (t == 'G') {
      EXPECT_GE(ax, lp.b[i] - tol * scale) << "row " << i;
      EXPECT_GE(y, -tol) << "dual of row " << i;
    } else if (t == 'E') {
      EXPECT_NEAR(ax, lp.b[i], tol * scale) << "row " << i;
    } else {
      EXPECT_NEAR(y, 0.0, tol) << "dual of free row " << i;
    }
    EXPECT_NEAR(sol.y[i] * (lp.b[i] - ax), 0.0, tol * scale * (1.0 + std::fabs(sol.y[i])))
        << "complementarity of row " << i;
    dobj += lp.b[i] * sol.y[i];
  }
  for (int j = 0; j < n; ++j) {
    double aty = 0.0;
    for (int i = 0; i < m; ++i) aty += lp.a[i][j] * sol.y[i];
    const double cs = 1.0 + std::fabs(lp.c[j]);
    EXPECT_NEAR(sol.dj[j], lp.c[j] - aty, tol * cs) << "reduced cost of column " << j;
    const double x = sol.x[j], lo = lp.l[j], up = lp.u[j];
    const double xs = 1.0 + std::fabs(x);
    if (lo > -kInf) {
      EXPECT_GE(x, lo - tol * xs) << "column " << j;
    }
    if (up < kInf) {
      EXPECT_LE(x, up + tol * xs) << "column " << j;
    }
    const double d = sg * sol.dj[j];
    const bool atLo = lo > -kInf && std::fabs(x - lo) <= tol * xs;
    const bool atUp = up < kInf && std::fabs(x - up) <= tol * xs;
    if (d > tol * cs) {
      EXPECT_TRUE(atLo) << "column " << j << " has d=" << sol.dj[j] << " but x=" << x;
      dobj += lo * sol.dj[j];
    } else if (d < -tol * cs) {
      EXPECT_TRUE(atUp) << "column " << j << " has d=" << sol.dj[j] << " but x=" << x;
      dobj += up * sol.dj[j];
    }
  }
  EXPECT_NEAR(pobj, dobj, tol * 10.0 * (1.0 + std::fabs(pobj)));
}

struct HandCase {
  const char *name;
  Lp lp;
  double obj;
  std::vector<double> x, y, s, dj;
};

std::vector<HandCase> hand_cases() {
  std::vector<HandCase> v;
  {
    // min -3x1 - 2x2, x1 + x2 <= 4, x1 + 3x2 <= 6, x >= 0: vertex (4, 0).
    HandCase h{"min_le_rows", {}, -12.0, {4, 0}, {-3, 0}, {0, 2}, {0, 1}};
    h.lp.c = {-3, -2};
    h.lp.l = {0, 0};
    h.lp.u = {kInf, kInf};
    h.lp.b = {4, 6};
    h.lp.types = "LL";
    h.lp.a = {{1, 1}, {1, 3}};
    v.push_back(h);
  }
  {
    // max 2x1 + 3x2 + x3, x1 + x2 + x3 = 10, x1 - x2 >= -2, x1 in [0, 8], x2 in [1, 5],
    // x3 >= 0: x2 at its upper bound, x3 at lower, x1 = 5 basic.
    HandCase h{"max_equality_boxed", {}, 25.0, {5, 5, 0}, {2, 0}, {0, -2}, {0, 1, -1}};
    h.lp.sense = KX_MAX;
    h.lp.c = {2, 3, 1};
    h.lp.l = {0, 1, 0};
    h.lp.u = {8, 5, kInf};
    h.lp.b = {10, -2};
    h.lp.types = "EG";
    h.lp.a = {{1, 1, 1}, {1, -1, 0}};
    v.push_back(h);
  }
  {
    // min x1 + 2x2 + x3 + 1.5, x1 + x2 >= 3, x1 - x2 <= 1, x1 + x3 <= 10, x1 free,
    // x2 >= 0, x3 fixed at 4: (2, 1, 4).
    HandCase h{"free_and_fixed_columns", {}, 9.5, {2, 1, 4}, {1.5, -0.5, 0}, {0, 0, 4},
               {0, 0, 1}};
    h.lp.objConst = 1.5;
    h.lp.c = {1, 2, 1};
    h.lp.l = {-kInf, 0, 4};
    h.lp.u = {kInf, kInf, 4};
    h.lp.b = {3, 1, 10};
    h.lp.types = "GLL";
    h.lp.a = {{1, 1, 0}, {1, -1, 0}, {1, 0, 1}};
    v.push_back(h);
  }
  {
    // min -x1 - x2, x1 + 2x2 <= 8, a free row x1 - x2, x1 in [0, 3], x2 >= 0: x1 at its
    // upper bound 3, x2 = 2.5.
    HandCase h{"min_upper_bound_and_free_row", {}, -5.5, {3, 2.5}, {-0.5, 0}, {0, -0.5},
               {-0.5, 0}};
    h.lp.c = {-1, -1};
    h.lp.l = {0, 0};
    h.lp.u = {3, kInf};
    h.lp.b = {8, 0};
    h.lp.types = "LN";
    h.lp.a = {{1, 2}, {1, -1}};
    v.push_back(h);
  }
  {
    // max 3x1 + x2 with x1 + x2 <= 4 and x1 <= 3 given as a row: (3, 1).
    HandCase h{"max_le_rows", {}, 10.0, {3, 1}, {1, 2}, {0, 0}, {0, 0}};
    h.lp.sense = KX_MAX;
    h.lp.c = {3, 1};
    h.lp.l = {0, 0};
    h.lp.u = {kInf, kInf};
    h.lp.b = {4, 3};
    h.lp.types = "LL";
    h.lp.a = {{1, 1}, {1, 0}};
    v.push_back(h);
  }
  return v;
}

TEST_F(Optimize, SmallLpsMatchHandDerivedOptima) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    for (const HandCase &h : hand_cases()) {
      SCOPED_TRACE(std::string(h.name) + " method " + std::to_string(method));
      fresh_model();
      ASSERT_EQ(load(model, h.lp), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(model, method, &status), 0);
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      const Solution sol = read_solution(model, h.lp);
      EXPECT_NEAR(sol.obj, h.obj, 1e-9);
      for (int j = 0; j < h.lp.cols(); ++j) {
        EXPECT_NEAR(sol.x[j], h.x[j], 1e-9) << "x" << j;
        EXPECT_NEAR(sol.dj[j], h.dj[j], 1e-9) << "d" << j;
      }
      for (int i = 0; i < h.lp.rows(); ++i) {
        EXPECT_NEAR(sol.y[i], h.y[i], 1e-9) << "y" << i;
        EXPECT_NEAR(sol.s[i], h.s[i], 1e-9) << "s" << i;
      }
      int basic = 0;
      for (int st : sol.cs) basic += st >= 0;
      for (int st : sol.rs) basic += st >= 0;
      EXPECT_EQ(basic, h.lp.rows());
      expect_optimal(h.lp, sol, 1e-9);
      EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_BASIC_OPTIMAL);
      EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_OPTIMAL);
      EXPECT_EQ(info_int(KX_IINFO_METHOD),
                method == KX_METHOD_AUTO ? KX_METHOD_DUAL_SIMPLEX : method);
    }
  }
}

TEST_F(Optimize, InfeasibleAndUnboundedModels) {
  struct Case {
    const char *name;
    Lp lp;
    int status;
  };
  std::vector<Case> cases;
  {
    Case k{"rows_conflict", {}, KX_STATUS_INFEASIBLE};
    k.lp.c = {1, 1};
    k.lp.l = {0, 0};
    k.lp.u = {kInf, kInf};
    k.lp.b = {5, 3};
    k.lp.types = "GL";
    k.lp.a = {{1, 1}, {1, 1}};
    cases.push_back(k);
  }
  {
    Case k{"bounds_conflict", {}, KX_STATUS_INFEASIBLE};
    k.lp.c = {1, -1};
    k.lp.l = {0, 0};
    k.lp.u = {1, 1};
    k.lp.b = {3};
    k.lp.types = "G";
    k.lp.a = {{1, 1}};
    cases.push_back(k);
  }
  {
    Case k{"min_unbounded", {}, KX_STATUS_UNBOUNDED};
    k.lp.c = {-1, 0};
    k.lp.l = {0, 0};
    k.lp.u = {kInf, kInf};
    k.lp.b = {1};
    k.lp.types = "L";
    k.lp.a = {{1, -1}};
    cases.push_back(k);
  }
  {
    Case k{"max_unbounded", {}, KX_STATUS_UNBOUNDED};
    k.lp.sense = KX_MAX;
    k.lp.c = {1, 1};
    k.lp.l = {0, 0};
    k.lp.u = {kInf, kInf};
    k.lp.b = {2};
    k.lp.types = "G";
    k.lp.a = {{1, -2}};
    cases.push_back(k);
  }
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    fresh_model();
    ASSERT_EQ(load(model, k.lp), 0);
    int status = -1;
    EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(info_int(KX_IINFO_MODEL_STATUS), k.status);
  }
}

std::vector<std::string> g_log;
void log_line(KXmodel, const char *line, void *) { g_log.push_back(line); }

TEST_F(Optimize, InfeasibleOrUnboundedIsSettledWithIuSol) {
  // min -x1 with x1 - x2 <= 1: the dual simplex can only say "infeasible or unbounded".
  Lp lp;
  lp.c = {-1, 0};
  lp.l = {0, 0};
  lp.u = {kInf, kInf};
  lp.b = {1};
  lp.types = "L";
  lp.a = {{1, -1}};
  ASSERT_EQ(load(model, lp), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFORUNB);
  // With KX_IPARAM_SOLVER_IUSOL the full model is solved again by primal simplex.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_IUSOL, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(KXsetModelLogfunc(model, log_line, nullptr), 0);
  g_log.clear();
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "\nEnforcing reoptimization ..."), g_log.end());
  // The method reported is the one asked for.
  EXPECT_EQ(info_int(KX_IINFO_METHOD), KX_METHOD_DUAL_SIMPLEX);
}

// A feasible, bounded random LP: a point x0 inside the bounds satisfies every row.
Lp random_lp(std::mt19937 &gen, int m, int n, int sense) {
  std::uniform_real_distribution<double> U(0.0, 1.0);
  Lp lp;
  lp.sense = sense;
  lp.objConst = U(gen) * 10.0 - 5.0;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> x0(n);
  for (int j = 0; j < n; ++j) {
    const double r = U(gen);
    double lo = std::floor(U(gen) * 5.0) - 2.0, up = lo + 1.0 + std::floor(U(gen) * 8.0);
    double c = std::round((U(gen) * 20.0 - 10.0) * 4.0) / 4.0;
    if (r < 0.15) {
      up = kInf;  // only a lower bound: the cost keeps the objective bounded
      c = sense == KX_MIN ? std::fabs(c) + 0.5 : -(std::fabs(c) + 0.5);
    } else if (r < 0.2) {
      up = lo;  // fixed
    }
    lp.l.push_back(lo);
    lp.u.push_back(up);
    lp.c.push_back(c);
    x0[j] = up < kInf ? lo + U(gen) * (up - lo) : lo + U(gen) * 3.0;
  }
  for (int i = 0; i < m; ++i) {
    const int nz = 2 + static_cast<int>(U(gen) * std::min(n - 2, 8));
    for (int k = 0; k < nz; ++k) {
      const int j = static_cast<int>(U(gen) * n);
      lp.a[i][j] = std::round((U(gen) * 10.0 - 5.0) * 8.0) / 8.0;
    }
    double ax = 0.0;
    for (int j = 0; j < n; ++j) ax += lp.a[i][j] * x0[j];
    const double r = U(gen);
    if (r < 0.4) {
      lp.types += 'L';
      lp.b.push_back(std::ceil(ax + U(gen) * 3.0));
    } else if (r < 0.8) {
      lp.types += 'G';
      lp.b.push_back(std::floor(ax - U(gen) * 3.0));
    } else if (r < 0.95) {
      lp.types += 'E';
      lp.b.push_back(ax);
    } else {
      lp.types += 'N';
      lp.b.push_back(0.0);
    }
  }
  return lp;
}

TEST_F(Optimize, RandomLpsSatisfyOptimalityConditions) {
  std::mt19937 gen(20240517);
  const int sizes[][2] = {{12, 20}, {40, 30}, {80, 120}, {150, 100}, {250, 300}};
  for (auto &sz : sizes) {
    for (int sense : {KX_MIN, KX_MAX}) {
      for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
        const Lp lp = random_lp(gen, sz[0], sz[1], sense);
        SCOPED_TRACE("m=" + std::to_string(sz[0]) + " n=" + std::to_string(sz[1]) +
                     " sense=" + std::to_string(sense) + " method=" + std::to_string(method));
        fresh_model();
        ASSERT_EQ(load(model, lp), 0);
        int status = -1;
        ASSERT_EQ(KXoptimize(model, method, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        expect_optimal(lp, read_solution(model, lp), 1e-7);
        EXPECT_LE(info_dou(KX_DINFO_PINFEAS), 1e-7);
        EXPECT_LE(info_dou(KX_DINFO_DINFEAS), 1e-7);
      }
    }
  }
}

Lp medium_lp() {
  std::mt19937 gen(99);
  return random_lp(gen, 60, 80, KX_MIN);
}

TEST_F(Optimize, IterationLimitStopsWith2016) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 1), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_LOADED);
  EXPECT_LE(info_int(KX_IINFO_SIM_ITER), 1);
}

TEST_F(Optimize, TimeLimitZeroStopsWith2017) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_LOADED);
}

struct CallbackLog {
  std::vector<int> locations;
  int answer = 0;
};

int record_callback(KXmodel, int loc, void *data) {
  auto *log = static_cast<CallbackLog *>(data);
  log->locations.push_back(loc);
  return log->answer;
}

TEST_F(Optimize, ProgressCallbackStopRequestGives2023) {
  const Lp lp = hand_cases()[0].lp;
  ASSERT_EQ(load(model, lp), 0);
  CallbackLog log;
  log.answer = 1;
  ASSERT_EQ(KXsetCallback(model, record_callback, &log), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_USER_INTERRUPT);
  EXPECT_FALSE(log.locations.empty());
  // The values computed before the stop stay readable.
  double obj = 0.0;
  EXPECT_EQ(KXgetObjective(model, &obj), 0);
}

TEST_F(Optimize, EndOfSolveProgressCallsFollowTheMethod) {
  const Lp lp = hand_cases()[1].lp;
  ASSERT_EQ(load(model, lp), 0);
  CallbackLog log;
  ASSERT_EQ(KXsetCallback(model, record_callback, &log), 0);
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    log.locations.clear();
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
    ASSERT_EQ(KXoptimize(model, method, nullptr), 0);
    ASSERT_GE(log.locations.size(), 2u);
    const size_t k = log.locations.size();
    EXPECT_EQ(log.locations[k - 2], method == KX_METHOD_PRIMAL_SIMPLEX ? KX_LOC_PRIMAL : KX_LOC_DUAL);
    EXPECT_EQ(log.locations[k - 1], KX_LOC_SOLVE_END);
  }
}

TEST_F(Optimize, SecondSolveReoptimisesAndRestartStartsCold) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  const int first = info_int(KX_IINFO_SIM_ITER);
  double obj1 = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj1), 0);
  EXPECT_GT(first, 0);
  // Unchanged model: the kept work is already optimal.
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(info_int(KX_IINFO_SIM_ITER), 0);
  // A restart request solves from scratch once and is used up.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  EXPECT_GT(info_int(KX_IINFO_SIM_ITER), 0);
  int restart = -1;
  ASSERT_EQ(KXgetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, &restart), 0);
  EXPECT_EQ(restart, 0);
  double obj2 = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj2), 0);
  EXPECT_NEAR(obj1, obj2, 1e-9 * (1.0 + std::fabs(obj1)));
}

TEST_F(Optimize, WarmStartFromTheRecordBasis) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, nullptr), 0);
  std::vector<int> cs(lp.cols()), rs(lp.rows());
  ASSERT_EQ(KXgetBasis(model, cs.data(), rs.data()), 0);
  double obj1 = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj1), 0);

  // The kept work is gone; the record's optimal basis starts the next run.
  KXfreeSolverMemory(model);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(info_int(KX_IINFO_SIM_ITER), 0);
  double obj2 = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj2), 0);
  EXPECT_NEAR(obj1, obj2, 1e-9 * (1.0 + std::fabs(obj1)));

  // A host basis on a fresh copy of the model is used the same way.
  fresh_model();
  ASSERT_EQ(load(model, lp), 0);
  ASSERT_EQ(KXloadBasis(model, cs.data(), rs.data()), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(info_int(KX_IINFO_SIM_ITER), 0);

  // A basis with too few basic entries is ignored: the solve starts cold.
  fresh_model();
  ASSERT_EQ(load(model, lp), 0);
  std::vector<int> allLower(lp.cols(), KX_BASTYPE_ATLO), rowsLower(lp.rows(), KX_BASTYPE_ATLO);
  rowsLower[0] = 0;
  if (KXloadBasis(model, allLower.data(), rowsLower.data()) == 0) {
    ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj3 = 0.0;
    ASSERT_EQ(KXgetObjective(model, &obj3), 0);
    EXPECT_NEAR(obj1, obj3, 1e-9 * (1.0 + std::fabs(obj1)));
  }
}

TEST_F(Optimize, ColumnsWithoutRowsAreEvaluated) {
  // min 2x - 3y + 1.25, x in [1, 5], y in [0, 4]: x at lower, y at upper.
  const double c[] = {2, -3}, l[] = {1, 0}, u[] = {5, 4};
  const int starts[] = {0, 0, 0};
  ASSERT_EQ(KXloadLPData(model, 0, 2, KX_MIN, 1.25, c, nullptr, nullptr, 0, starts, nullptr,
                         nullptr, nullptr, l, u),
            0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_OPTIMAL);
  double obj = 0.0, x[2], dj[2];
  int cs[2];
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 2.0 - 12.0 + 1.25);
  ASSERT_EQ(KXgetPrimalSolution(model, x), 0);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 4.0);
  ASSERT_EQ(KXgetReducedCosts(model, dj), 0);
  EXPECT_EQ(dj[0], 2.0);
  EXPECT_EQ(dj[1], -3.0);
  ASSERT_EQ(KXgetBasis(model, cs, nullptr), 0);
  EXPECT_EQ(cs[0], KX_BASTYPE_ATLO);
  EXPECT_EQ(cs[1], KX_BASTYPE_ATUP);

  // y unbounded above.
  fresh_model();
  const double u2[] = {5, kInf};
  ASSERT_EQ(KXloadLPData(model, 0, 2, KX_MIN, 0.0, c, nullptr, nullptr, 0, starts, nullptr,
                         nullptr, nullptr, l, u2),
            0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_UNBOUNDED);
  EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_INFEASIBLE);
  EXPECT_EQ(info_dou(KX_DINFO_POBJ), -kInf);

  // Zero costs: the bound of smaller magnitude, ties to the upper bound; a free column
  // stays at zero.  A maximisation sends a positive cost to the upper bound.
  fresh_model();
  const double c3[] = {0, 0, 0, 0, 1}, l3[] = {-2, -3, -1, -kInf, -1}, u3[] = {2, 2, 5, kInf, 6};
  const int starts3[] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(KXloadLPData(model, 0, 5, KX_MAX, 0.0, c3, nullptr, nullptr, 0, starts3, nullptr,
                         nullptr, nullptr, l3, u3),
            0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double x3[5];
  int cs3[5];
  ASSERT_EQ(KXgetPrimalSolution(model, x3), 0);
  ASSERT_EQ(KXgetBasis(model, cs3, nullptr), 0);
  const double wantX[] = {2, 2, -1, 0, 6};
  const int wantS[] = {KX_BASTYPE_ATUP, KX_BASTYPE_ATUP, KX_BASTYPE_ATLO, KX_BASTYPE_FNUL,
                       KX_BASTYPE_ATUP};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(x3[j], wantX[j]) << j;
    EXPECT_EQ(cs3[j], wantS[j]) << j;
  }
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_EQ(obj, 6.0);
}

TEST_F(Optimize, RowsWithoutColumnsAreEvaluated) {
  double feastol = 0.0;
  ASSERT_EQ(KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &feastol), 0);
  const int starts[] = {0};
  struct Case {
    const char *types;
    std::vector<double> b;
    int status;
    double pinf;
  } cases[] = {
      {"GL", {5.0, 1.0}, KX_STATUS_INFEASIBLE, 5.0},
      {"GE", {0.5 * feastol, -0.5 * feastol}, KX_STATUS_BASIC_OPTIMAL, 0.0},
      {"LEN", {-2.0, 0.0, 7.0}, KX_STATUS_INFEASIBLE, 2.0},
      {"LGN", {1.0, -1.0, 3.0}, KX_STATUS_BASIC_OPTIMAL, 0.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.types);
    fresh_model();
    const int m = static_cast<int>(k.b.size());
    ASSERT_EQ(KXloadLPData(model, m, 0, KX_MIN, 0.5, nullptr, k.b.data(), k.types, 0, starts,
                           nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    int status = -1;
    ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(info_dou(KX_DINFO_PINFEAS), k.pinf);
    std::vector<double> s(m);
    ASSERT_EQ(KXgetSlacks(model, s.data()), 0);
    EXPECT_EQ(s, k.b);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(model, &obj), 0);
    EXPECT_EQ(obj, 0.5);
  }
}

TEST_F(Optimize, ArgumentAndStateErrors) {
  int status = 77;
  EXPECT_EQ(KXoptimize(nullptr, KX_METHOD_AUTO, &status), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(status, 77);
  // Nothing loaded: 2031 and the caller's status is left alone.
  EXPECT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), KXERR_MODEL_DATA_NOT_LOADED);
  EXPECT_EQ(status, 77);
  // An unknown method on an LP.
  ASSERT_EQ(load(model, hand_cases()[0].lp), 0);
  EXPECT_EQ(KXoptimize(model, 9, &status), KXERR_SOLVER_TYPE_NOT_KNOWN);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  // A null status pointer is allowed.
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(info_int(KX_IINFO_MODEL_STATUS), KX_STATUS_BASIC_OPTIMAL);
}

TEST_F(Optimize, EveryHostSolveStartsFromTheSameRandomState) {
  // The simplex draws from its own generator, re-seeded by every host-level solve: the
  // same model solves along the same path whatever ran before, and the host's own
  // std::rand sequence is left alone.
  const Lp lp = medium_lp();
  int iters[2] = {-1, -2};
  std::vector<double> x[2];
  for (int run = 0; run < 2; ++run) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(load(m, lp), 0);
    std::srand(run == 0 ? 12345 : 777);
    const int hostNext = std::rand();
    std::srand(run == 0 ? 12345 : 777);
    ASSERT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, nullptr), 0);
    EXPECT_EQ(std::rand(), hostNext);
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_SIM_ITER, &iters[run]), 0);
    x[run].resize(lp.cols());
    ASSERT_EQ(KXgetPrimalSolution(m, x[run].data()), 0);
    KXdeleteModel(&m);
  }
  EXPECT_EQ(iters[0], iters[1]);
  EXPECT_EQ(x[0], x[1]);
}

TEST_F(Optimize, PresolveLevelWithoutReductionsSolvesTheFullModel) {
  const HandCase h = hand_cases()[2];
  ASSERT_EQ(load(model, h.lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 126), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_NEAR(obj, h.obj, 1e-9);
}

TEST_F(Optimize, ScalingParameterIsRestoredAfterTheSolve) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  for (int scale : {0, 1, 2, 3}) {
    SCOPED_TRACE(scale);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, scale), 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    expect_optimal(lp, read_solution(model, lp), 1e-7);
    int now = -1;
    ASSERT_EQ(KXgetModelIntParameter(model, KX_IPARAM_LP_SCALE, &now), 0);
    EXPECT_EQ(now, scale);
  }
}

}  // namespace
