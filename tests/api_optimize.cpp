// KXoptimize on linear models through the public interface: small LPs with optima
// derived by hand, infeasible and unbounded models, limits and interrupts,
// re-optimisation and warm starts, and random LPs whose solutions must satisfy the
// optimality conditions (models without rows or columns and argument errors are in
// api_optimize_edges.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_optimize_fixture.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using namespace kxopt;

// Drives the solver the way a host does: load a dense LP, set parameters, call KXoptimize, then
// read status, info items and solution. Hand cases are compared number by number, while random
// models are judged by expect_optimal, which recomputes the optimality conditions from the data.
// Loops over different models call fresh_model first, so no kept basis or solver work leaks from
// one case into the next. The re-solve tests keep one model on purpose and use the iteration count
// to tell a continued solve from a cold one. Log lines and progress calls are gathered through
// g_log and CallbackLog.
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
      // The objective includes the model's constant: free_and_fixed_columns gives 2 + 2*1 + 4 +
      // 1.5 = 9.5.
      EXPECT_NEAR(sol.obj, h.obj, 1e-9);
      for (int j = 0; j < h.lp.cols(); ++j) {
        EXPECT_NEAR(sol.x[j], h.x[j], 1e-9) << "x" << j;
        // Reduced costs are c - A'y. In min_le_rows the second one is -2 - (-3)*1 - 0*3 = 1.
        EXPECT_NEAR(sol.dj[j], h.dj[j], 1e-9) << "d" << j;
      }
      for (int i = 0; i < h.lp.rows(); ++i) {
        // A dual is the change of the objective per unit of right-hand side. In min_le_rows,
        // raising the 4 to 5 moves the optimum from -12 to -15, hence y = -3.
        EXPECT_NEAR(sol.y[i], h.y[i], 1e-9) << "y" << i;
        EXPECT_NEAR(sol.s[i], h.s[i], 1e-9) << "s" << i;
      }
      // Entries with a status of zero or more count as basic, over columns and rows together, and
      // a complete basis has exactly as many of them as the model has rows.
      int basic = 0;
      for (int st : sol.cs) basic += st >= 0;
      for (int st : sol.rs) basic += st >= 0;
      EXPECT_EQ(basic, h.lp.rows());
      expect_optimal(h.lp, sol, 1e-9);
      EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_BASIC_OPTIMAL);
      EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_OPTIMAL);
      // KX_METHOD_AUTO is reported as the method it resolved to, the dual simplex, and not as
      // AUTO.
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
    // The same sum x1 + x2 would have to be at least 5 and at most 3.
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
    // With both columns at most 1 the sum reaches 2, short of the required 3, so the conflict lies
    // between the row and the bounds.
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
    // Raising x1 and x2 together by t keeps x1 - x2 at 0 while the objective falls to -t.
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
    // x2 = t and x1 = 2t + 2 satisfy the row for every t >= 0, and the objective 3t + 2 grows
    // without limit.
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
    // Infeasible and unbounded are results, not errors: the return code stays 0 and only the
    // status tells them apart.
    EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(info_int(KX_IINFO_MODEL_STATUS), k.status);
  }
}

// At namespace scope because log_line uses no user data. It keeps its lines between solves, so a
// test clears it before the run it inspects.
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
  // The dual of this model has no solution: column 1 needs y <= -1 and column 2 needs y >= 0. That
  // alone does not tell whether the primal is unbounded or infeasible.
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFORUNB);
  // With KX_IPARAM_SOLVER_IUSOL the full model is solved again by primal simplex.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_IUSOL, 1), 0);
  // Without the restart the second call could continue from the work kept by the first one.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(KXsetModelLogfunc(model, log_line, nullptr), 0);
  g_log.clear();
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  // std::find compares whole strings, so the leading newline and the missing trailing one are part
  // of the expected message.
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "\nEnforcing reoptimization ..."), g_log.end());
  // The method reported is the one asked for.
  EXPECT_EQ(info_int(KX_IINFO_METHOD), KX_METHOD_DUAL_SIMPLEX);
}

TEST_F(Optimize, RandomLpsSatisfyOptimalityConditions) {
  // The fixed seed makes the models repeatable. All combinations draw from this one generator, so
  // the two methods get different LPs, and adding a size changes the models after it.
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
        // Asserted rather than expected, because the conditions below only make sense for an
        // optimal solution.
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        expect_optimal(lp, read_solution(model, lp), 1e-7);
        EXPECT_LE(info_dou(KX_DINFO_PINFEAS), 1e-7);
        EXPECT_LE(info_dou(KX_DINFO_DINFEAS), 1e-7);
      }
    }
  }
}

TEST_F(Optimize, IterationLimitStopsWith2016) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 1), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_ITERATION_LIMIT_REACHED);
  // The status is written even though the call returns an error code.
  EXPECT_EQ(status, KX_STATUS_LOADED);
  EXPECT_LE(info_int(KX_IINFO_SIM_ITER), 1);
}

TEST_F(Optimize, TimeLimitZeroStopsWith2017) {
  const Lp lp = medium_lp();
  ASSERT_EQ(load(model, lp), 0);
  // Zero is a real limit that has already run out, not a way to switch the limit off.
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_LOADED);
}

// Handed to record_callback as its user data, so it must outlive the solves that report to it. The
// answer is what the callback returns: 0 lets the solve go on, 1 asks it to stop.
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
  // Only the return code is checked, since the value depends on where the solve was stopped.
  EXPECT_EQ(KXgetObjective(model, &obj), 0);
}

TEST_F(Optimize, EndOfSolveProgressCallsFollowTheMethod) {
  const Lp lp = hand_cases()[1].lp;
  ASSERT_EQ(load(model, lp), 0);
  CallbackLog log;
  ASSERT_EQ(KXsetCallback(model, record_callback, &log), 0);
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    log.locations.clear();
    // Each solve uses the restart request up, so it is set again for every method.
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
    ASSERT_EQ(KXoptimize(model, method, nullptr), 0);
    // Guards the index k - 2 below, which would wrap around for fewer than two calls.
    ASSERT_GE(log.locations.size(), 2u);
    const size_t k = log.locations.size();
    // Only the last two calls are fixed, first the method's own location and then the end of the
    // solve. The number of earlier calls is left open.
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
  // The first solve must do some work, or the zero count after the second would prove nothing.
  EXPECT_GT(first, 0);
  // Unchanged model: the kept work is already optimal.
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  // The count belongs to the latest solve and is not added up over calls.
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
  // The tolerance grows with the objective, because a cold start may reach the optimum with
  // different rounding.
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
  // The basis came from the dual simplex, but an optimal basis leaves the primal simplex nothing
  // to do either.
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
  // Leaves one basic entry where the 60 rows of medium_lp need 60.
  rowsLower[0] = 0;
  // KXloadBasis may refuse such a basis or take it. If it takes it, the solve must still reach the
  // same optimum as before.
  if (KXloadBasis(model, allLower.data(), rowsLower.data()) == 0) {
    ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj3 = 0.0;
    ASSERT_EQ(KXgetObjective(model, &obj3), 0);
    EXPECT_NEAR(obj1, obj3, 1e-9 * (1.0 + std::fabs(obj1)));
  }
}

}  // namespace
