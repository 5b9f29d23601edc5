// Rows whose right-hand side lies at the infinity on their open side ('L' at 1e30,
// 'G' at -1e30) bound nothing.  With columns that have no upper bound and costs that
// fall along them, such a model is unbounded.  The simplex methods held the
// right-hand side as a finite limit on the row's slack and stopped at x0 = 1e30 with
// the verdict "optimal, -1e30"; presolve gave a slack to such a row and took the
// equality for a bound of 2.2e29 on its free column (singleton model).  A finite row
// beside them still gives the optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

struct RhsInfCase {
  const char *file;
  int status;        // expected model status
  double objective;  // optimum when the status is basic optimal
  bool barrier;      // whether the barrier road is part of the case
};

const RhsInfCase kCases[] = {
    {"lp_rows_rhs_at_infinity.mps", KX_STATUS_UNBOUNDED, 0.0, true},
    {"lp_rows_rhs_at_infinity_capped.mps", KX_STATUS_BASIC_OPTIMAL, -8.0, true},
    {"lp_rows_rhs_at_infinity_singleton.mps", KX_STATUS_UNBOUNDED, 0.0, true},
    {"lp_rows_rhs_at_infinity_free_column.mps", KX_STATUS_UNBOUNDED, 0.0, true},
    // x1 runs away along FAR ('L' at 1e30) beside an upper bound of 2e24: the ray check
    // that an unbounded verdict must pass took FAR for a limit and every method ended
    // with 2019.
    {"lp_ray_check_row_at_infinity.mps", KX_STATUS_UNBOUNDED, 0.0, true},
};

const int kMethods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER,
                         KX_METHOD_AUTO};

TEST(LpRhsAtInfinityVerdict, RowsAtInfinityBoundNothing) {
  for (const RhsInfCase &c : kCases) {
    for (int method : kMethods) {
      if (method == KX_METHOD_BARRIER && !c.barrier) continue;
      for (int level : {0, 2, 126}) {
        SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level));
        EnvModel s;
        ASSERT_NE(s.model, nullptr);
        ASSERT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
        int status = -1;
        EXPECT_EQ(0, KXoptimize(s.model, method, &status));
        EXPECT_TRUE(lp_status_matches(c.status, status)) << "status " << status;
        if (c.status == KX_STATUS_BASIC_OPTIMAL && status == c.status) {
          double obj = 0.0, x[2] = {0.0, 0.0};
          EXPECT_EQ(0, KXgetObjective(s.model, &obj));
          EXPECT_NEAR(c.objective, obj, 1e-9);
          EXPECT_EQ(0, KXgetPrimalSolution(s.model, x));
          EXPECT_NEAR(0.0, x[0], 1e-9);
          EXPECT_NEAR(4.0, x[1], 1e-9);
        }
      }
    }
  }
}

// The barrier, with and without its crossover: a row at the infinity on its open side
// binds nothing, and one at the infinity on its closed side ('L' at -1e30, 'G' at
// +1e30, 'E' at either, a ranged row at 1e30) is met by no finite point.  The layer
// took such right-hand sides for finite bounds: it walked to x near 1e30 and reported
// "optimal" (-3e30 on the unbounded model with a free column, 1e30 on the singleton
// equality) or "unbounded" on the models that have no point; with presolve the
// singleton equality at 1e30 fixed its column at 5e29.
struct BarrierCase {
  const char *file;
  int status;
};

const BarrierCase kBarrierCases[] = {
    {"lp_rows_rhs_at_infinity.mps", KX_STATUS_UNBOUNDED},
    {"lp_rows_rhs_at_infinity_capped.mps", KX_STATUS_BASIC_OPTIMAL},
    {"lp_rows_rhs_at_infinity_singleton.mps", KX_STATUS_UNBOUNDED},
    {"lp_rows_rhs_at_infinity_free_column.mps", KX_STATUS_UNBOUNDED},
    {"lp_rows_rhs_never_met_le.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_ge.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_eq_singleton.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_eq_below.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_ranged.mps", KX_STATUS_INFEASIBLE},
};

TEST(LpRhsAtInfinityVerdict, BarrierWithAndWithoutCrossover) {
  for (const BarrierCase &c : kBarrierCases) {
    for (int ipmsol : {0, 1}) {
      for (int level : {0, 2, 126}) {
        SCOPED_TRACE(std::string(c.file) + " without crossover " + std::to_string(ipmsol) +
                     " presolve " + std::to_string(level));
        EnvModel s;
        ASSERT_NE(s.model, nullptr);
        ASSERT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SOLVER_IPMSOL, ipmsol));
        int status = -1;
        EXPECT_EQ(0, KXoptimize(s.model, KX_METHOD_BARRIER, &status));
        if (c.status == KX_STATUS_BASIC_OPTIMAL) {
          // Without the crossover the optimum is an interior one.
          EXPECT_TRUE(status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_OPTIMAL)
              << "status " << status;
          double obj = 0.0, x[2] = {0.0, 0.0};
          EXPECT_EQ(0, KXgetObjective(s.model, &obj));
          EXPECT_NEAR(-8.0, obj, 1e-6);
          EXPECT_EQ(0, KXgetPrimalSolution(s.model, x));
          EXPECT_NEAR(0.0, x[0], 1e-6);
          EXPECT_NEAR(4.0, x[1], 1e-6);
        } else {
          EXPECT_TRUE(lp_status_matches(c.status, status)) << "status " << status;
        }
      }
    }
  }
}

// The same rows beside a quadratic objective: the layer's path once stalled on the
// row at 1e30 (2019 for a model whose optimum is -1.25 at x = (0.5, 1), where the
// gradient (-1 + 2 x0, -2 + 2 x1) vanishes inside the finite row), and presolve fixed
// the column of the singleton equality at 5e29 for an "optimum" of 2.5e59.
TEST(LpRhsAtInfinityVerdict, QuadraticObjectiveByBarrier) {
  for (int level : {0, 126}) {
    SCOPED_TRACE("presolve " + std::to_string(level));
    {
      EnvModel s;
      ASSERT_NE(s.model, nullptr);
      ASSERT_EQ(0, KXreadMPSFile(
                       s.model,
                       (std::string(KAVOR_TEST_DATA) + "/qp_rows_rhs_at_infinity_capped.mps").c_str(),
                       0));
      ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
      int status = -1;
      EXPECT_EQ(0, KXoptimize(s.model, KX_METHOD_BARRIER, &status));
      EXPECT_EQ(KX_STATUS_OPTIMAL, status);
      double obj = 0.0, x[2] = {0.0, 0.0};
      EXPECT_EQ(0, KXgetObjective(s.model, &obj));
      EXPECT_NEAR(-1.25, obj, 1e-6);
      EXPECT_EQ(0, KXgetPrimalSolution(s.model, x));
      EXPECT_NEAR(0.5, x[0], 1e-5);
      EXPECT_NEAR(1.0, x[1], 1e-5);
    }
    {
      EnvModel s;
      ASSERT_NE(s.model, nullptr);
      ASSERT_EQ(0, KXreadMPSFile(
                       s.model,
                       (std::string(KAVOR_TEST_DATA) + "/qp_rows_rhs_never_met_eq_singleton.mps")
                           .c_str(),
                       0));
      ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
      int status = -1;
      EXPECT_EQ(0, KXoptimize(s.model, KX_METHOD_BARRIER, &status));
      EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
    }
  }
}

// The simplex methods, with and without presolve, on the models whose row no finite
// point meets.  The simplex held such a right-hand side as a finite bound of the row's
// slack and met the row at x near 1e30: "optimal" at 1e30, -1e30 or -2e30, or
// "unbounded"; presolve fixed the column of the singleton equality at 5e29.
TEST(LpRhsAtInfinityVerdict, SimplexOnRowsNeverMet) {
  const char *const files[] = {
      "lp_rows_rhs_never_met_le.mps",          "lp_rows_rhs_never_met_ge.mps",
      "lp_rows_rhs_never_met_eq_singleton.mps", "lp_rows_rhs_never_met_eq_below.mps",
      "lp_rows_rhs_never_met_ranged.mps",
  };
  for (const char *file : files) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
      for (int level : {0, -1}) {  // -1: the default presolve level
        SCOPED_TRACE(std::string(file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level));
        EnvModel s;
        ASSERT_NE(s.model, nullptr);
        ASSERT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + file).c_str(), 0));
        if (level >= 0) {
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
        }
        int status = -1;
        EXPECT_EQ(0, KXoptimize(s.model, method, &status));
        EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
      }
    }
  }
}

// The same models with integer columns: the search took the relaxation's point near
// 1e30 for a solution ("optimal" at -1e30 or -2e30, or "unbounded").  A row that binds
// nothing still leaves the capped model its optimum -8 at x = (0, 4).
TEST(LpRhsAtInfinityVerdict, MipOnRowsNeverMet) {
  const RhsInfCase cases[] = {
      {"lp_rows_rhs_never_met_le.mps", KX_STATUS_INFEASIBLE, 0.0, false},
      {"lp_rows_rhs_never_met_ge.mps", KX_STATUS_INFEASIBLE, 0.0, false},
      {"lp_rows_rhs_never_met_eq_singleton.mps", KX_STATUS_INFEASIBLE, 0.0, false},
      {"lp_rows_rhs_never_met_eq_below.mps", KX_STATUS_INFEASIBLE, 0.0, false},
      {"lp_rows_rhs_never_met_ranged.mps", KX_STATUS_INFEASIBLE, 0.0, false},
      {"lp_rows_rhs_at_infinity_capped.mps", KX_STATUS_OPTIMAL, -8.0, false},
  };
  for (const RhsInfCase &c : cases) {
    for (bool allInt : {false, true}) {
      for (int level : {0, -1}) {  // -1: the default presolve levels
        SCOPED_TRACE(std::string(c.file) + (allInt ? " all integer" : " x0 integer") +
                     " presolve " + std::to_string(level));
        EnvModel s;
        ASSERT_NE(s.model, nullptr);
        ASSERT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0));
        if (level >= 0) {
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_MIP_PRELEVEL, level));
        }
        int n = 0;
        ASSERT_EQ(0, KXgetInfo(s.model, KX_IINFO_NUM_VARS, &n));
        std::string types(static_cast<size_t>(n), allInt ? 'I' : 'C');
        types[0] = 'I';
        ASSERT_EQ(0, KXloadVarType(s.model, types.c_str()));
        int status = -1;
        EXPECT_EQ(0, KXsolveMIP(s.model, &status));
        EXPECT_EQ(c.status, status);
        if (c.status == KX_STATUS_OPTIMAL && status == c.status) {
          double obj = 0.0;
          EXPECT_EQ(0, KXgetInfo(s.model, KX_DINFO_MIP_OBJ, &obj));
          EXPECT_NEAR(c.objective, obj, 1e-9);
        }
      }
    }
  }
}

// Right-hand sides of an equality moved between finite values and the infinity on a
// solved model (re-optimisation from the kept basis).  The singleton model: min 3 x0 + 2 x1
// with x0 + 2 x1 >= 1 and 2 x0 = b, both columns free.  For a finite b the optimum is
// x0 = b/2 at the least x1 = max(0, ...) the first row allows, 3 b/2 + (1 - b/2) when
// b < 2 and 3 b/2 - (b/2 - 1) beyond; at either infinity no point meets the equality.
TEST(LpRhsAtInfinityVerdict, RhsEditsToRowsNeverMet) {
  struct Edit {
    double b;
    int status;
    double objective;
  };
  const Edit edits[] = {{2.0, KX_STATUS_BASIC_OPTIMAL, 3.0},
                        {1e30, KX_STATUS_INFEASIBLE, 0.0},
                        {4.0, KX_STATUS_BASIC_OPTIMAL, 5.0},
                        {-1e30, KX_STATUS_INFEASIBLE, 0.0},
                        {2.0, KX_STATUS_BASIC_OPTIMAL, 3.0}};
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    EnvModel s;
    ASSERT_NE(s.model, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(s.model,
                               (std::string(KAVOR_TEST_DATA) +
                                "/lp_rows_rhs_never_met_eq_singleton.mps")
                                   .c_str(),
                               0));
    ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, 0));
    const int row = 1;
    for (const Edit &e : edits) {
      char b[32];
      std::snprintf(b, sizeof b, "%g", e.b);
      SCOPED_TRACE("method " + std::to_string(method) + " b " + b);
      ASSERT_EQ(0, KXmodifyRHS(s.model, 1, &row, &e.b));
      int status = -1;
      EXPECT_EQ(0, KXoptimize(s.model, method, &status));
      EXPECT_EQ(e.status, status);
      if (e.status == KX_STATUS_BASIC_OPTIMAL && status == e.status) {
        double obj = 0.0;
        EXPECT_EQ(0, KXgetObjective(s.model, &obj));
        EXPECT_NEAR(e.objective, obj, 1e-9);
      }
    }
  }
}

// Moving a right-hand side between the infinity and a finite value on a solved model
// re-optimises from the kept basis; each edit must give the verdict of the new data.
TEST(LpRhsAtInfinityVerdict, RhsEditsToAndFromInfinity) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel s;
    ASSERT_NE(s.model, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(
                     s.model, (std::string(KAVOR_TEST_DATA) + "/lp_rows_rhs_at_infinity.mps").c_str(), 0));
    ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, 0));
    int status = -1;
    EXPECT_EQ(0, KXoptimize(s.model, method, &status));
    EXPECT_TRUE(lp_status_matches(KX_STATUS_UNBOUNDED, status)) << "status " << status;

    // Row UP at 4: x0 + x1 <= 4 makes the optimum x = (0, 4), -8.
    int row = 0;
    double b = 4.0;
    ASSERT_EQ(0, KXmodifyRHS(s.model, 1, &row, &b));
    EXPECT_EQ(0, KXoptimize(s.model, method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    EXPECT_EQ(0, KXgetObjective(s.model, &obj));
    EXPECT_NEAR(-8.0, obj, 1e-9);

    // Back at the infinity the row bounds nothing again.
    b = 1e30;
    ASSERT_EQ(0, KXmodifyRHS(s.model, 1, &row, &b));
    EXPECT_EQ(0, KXoptimize(s.model, method, &status));
    EXPECT_TRUE(lp_status_matches(KX_STATUS_UNBOUNDED, status)) << "status " << status;
  }
}

}  // namespace
