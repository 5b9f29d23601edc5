// Columns that can take no value: a lower bound at or above the infinity 1e30 (x >= +inf),
// an upper bound at or below -1e30 (x <= -inf), or, in a model without rows, a lower
// bound above the upper bound.  Each leaves the model without a point, so every solve
// must call it infeasible.  The solvers once took a column fixed at +1e30 for the value
// 1e30 and reported an optimum of 1e30, and the evaluation of row-less models put a
// column with crossed bounds at one of them and reported that point optimal (which an
// MPS round trip exposed: a model whose only row is free reads back without rows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

enum class Solver { kPrimal, kDual, kBarrier, kMipOneInt, kMipAllInt, kGop };

const char *solver_name(Solver s) {
  static const char *n[] = {"primal", "dual", "barrier", "mip x0 int", "mip all int", "gop"};
  return n[static_cast<int>(s)];
}

// Returns the status of the solve; rc must be 0.
int solve_status(KXmodel m, Solver s, int *rc) {
  int status = -1;
  switch (s) {
    case Solver::kPrimal: *rc = KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status); break;
    case Solver::kDual: *rc = KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status); break;
    case Solver::kBarrier: *rc = KXoptimize(m, KX_METHOD_BARRIER, &status); break;
    case Solver::kMipOneInt:
    case Solver::kMipAllInt:
      *rc = KXloadVarType(m, s == Solver::kMipOneInt ? "IC" : "II");
      if (*rc == 0) *rc = KXsolveMIP(m, &status);
      break;
    case Solver::kGop: *rc = KXsolveGOP(m, &status); break;
  }
  return status;
}

// min x0 + x1 subject to x0 + x1 >= 1 ('G') or x0 + x1 <= 5 ('L'), x0 in [0, 10] and
// x1 in [l1, u1].
int load_one_row(KXmodel m, char type, double l1, double u1) {
  const double c[2] = {1.0, 1.0}, b[1] = {type == 'G' ? 1.0 : 5.0};
  const double l[2] = {0.0, l1}, u[2] = {10.0, u1};
  const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
  const double vals[2] = {1.0, 1.0};
  const char types[2] = {type, 0};
  return KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, types, 2, starts, nullptr, vals, rows, l, u);
}

struct Bounds {
  double l, u;
};

// Each leaves x1 without a value; with the other row type the rows alone would let
// x1 = 1e30 (or -1e30) through.
const Bounds kWithoutValue[] = {
    {kInf, kInf}, {kInf, 2 * kInf}, {-kInf, -kInf}, {-3 * kInf, -2 * kInf}};

const Solver kSolvers[] = {Solver::kPrimal,    Solver::kDual,      Solver::kBarrier,
                           Solver::kMipOneInt, Solver::kMipAllInt, Solver::kGop};

}  // namespace

TEST(BoundsWithoutValue, ColumnAtTheInfinityIsInfeasibleForEverySolver) {
  for (const Bounds &bd : kWithoutValue)
    for (char type : {'G', 'L'})
      for (Solver s : kSolvers)
        for (int pre : {-1, 0}) {  // -1: the default presolve levels
          SCOPED_TRACE(std::string("x1 in [") + std::to_string(bd.l) + ", " +
                       std::to_string(bd.u) + "], row " + type + ", " + solver_name(s) +
                       ", presolve " + std::to_string(pre));
          EnvModel em;
          ASSERT_EQ(load_one_row(em.model, type, bd.l, bd.u), 0);
          if (pre == 0) {
            ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
            ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
          }
          int rc = -1;
          const int status = solve_status(em.model, s, &rc);
          ASSERT_EQ(rc, 0);
          EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
        }
}

// A bound edit that fixes a column of a solved model at the infinity: the re-solve
// (from the kept basis for the simplex methods) must not report the infinity as a value.
TEST(BoundsWithoutValue, EditToTheInfinityMakesTheResolveInfeasible) {
  for (double v : {kInf, -kInf})
    for (Solver s : {Solver::kPrimal, Solver::kDual, Solver::kBarrier, Solver::kMipOneInt}) {
      SCOPED_TRACE(std::to_string(v) + ", " + solver_name(s));
      EnvModel em;
      ASSERT_EQ(load_one_row(em.model, v > 0 ? 'G' : 'L', 0.0, 3.0), 0);
      int rc = -1;
      int status = solve_status(em.model, s, &rc);
      ASSERT_EQ(rc, 0);
      // Optimum 0 at the origin for the 'L' row, 1 for the 'G' row.
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      const int col = 1;
      ASSERT_EQ(KXmodifyUpperBounds(em.model, 1, &col, &v), 0);
      ASSERT_EQ(KXmodifyLowerBounds(em.model, 1, &col, &v), 0);
      status = solve_status(em.model, s, &rc);
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    }
}

namespace {

// min c0 x0 + c1 x1 without rows.
int load_rowless(KXmodel m, const double c[2], const double l[2], const double u[2]) {
  const int starts[3] = {0, 0, 0};
  const int rows[1] = {0};
  const double vals[1] = {0.0};
  return KXloadLPData(m, 0, 2, KX_MIN, 0.0, c, nullptr, "", 0, starts, nullptr, vals, rows, l, u);
}

struct RowlessCase {
  const char *name;
  double c0, l0, u0;
};

// x1 in [-2, 5] with cost -2 is sound in every case; x0 crosses its bounds.
const RowlessCase kRowless[] = {
    {"cost to the lower bound", 3.0, -1.0, -3.0},
    {"cost to the upper bound", -3.0, 2.0, 1.0},
    {"no cost", 0.0, 0.5, 0.0},
    {"unbounded elsewhere", 1.0, 4.0, -4.0},  // x1 gets an infinite upper bound below
};

}  // namespace

TEST(BoundsWithoutValue, RowlessModelWithCrossedBoundsIsInfeasible) {
  for (const RowlessCase &rc : kRowless)
    for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX,
                       KX_METHOD_BARRIER})
      for (bool edit : {false, true}) {
        SCOPED_TRACE(std::string(rc.name) + ", method " + std::to_string(method) +
                     (edit ? ", crossed by an edit" : ", crossed at the load"));
        EnvModel em;
        const bool far = std::string(rc.name) == "unbounded elsewhere";
        const double c[2] = {rc.c0, -2.0}, l[2] = {rc.l0, -2.0};
        const double u[2] = {edit ? rc.l0 + 1.0 : rc.u0, far ? kInf : 5.0};
        ASSERT_EQ(load_rowless(em.model, c, l, u), 0);
        int status = -1;
        if (edit) {
          ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
          ASSERT_NE(status, KX_STATUS_INFEASIBLE);
          const int col = 0;
          ASSERT_EQ(KXmodifyUpperBounds(em.model, 1, &col, &rc.u0), 0);
        }
        ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
        double pinf = 0.0;
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_PINFEAS, &pinf), 0);
        EXPECT_NEAR(pinf, rc.l0 - rc.u0, 1e-12);
      }
}

// The sound row-less model keeps its closed-form optimum: each column at the bound its
// cost points to, x = (1, 5) with value 3 - 10 = -7.
TEST(BoundsWithoutValue, RowlessModelWithSoundBoundsKeepsItsOptimum) {
  EnvModel em;
  const double c[2] = {3.0, -2.0}, l[2] = {1.0, -2.0}, u[2] = {4.0, 5.0};
  ASSERT_EQ(load_rowless(em.model, c, l, u), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double x[2] = {0, 0}, obj = 0;
  ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 5.0);
  EXPECT_DOUBLE_EQ(obj, -7.0);
}

// A model whose only row is free is written to MPS and read back without rows: the
// copy must keep the verdict of the original, infeasible for crossed bounds.
TEST(BoundsWithoutValue, FreeRowModelReadsBackWithItsVerdict) {
  ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  EnvModel em;
  const double c[2] = {3.0, 5.0}, b[1] = {14.0}, l[2] = {-1.0, 0.0}, u[2] = {-3.0, 5.0};
  const int starts[3] = {0, 1, 1}, rows[1] = {0};
  const double vals[1] = {-5.0};
  ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "N", 1, starts, nullptr, vals,
                         rows, l, u),
            0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXwriteMPSFile(em.model, "free_row.mps", 0), 0);
  EnvModel back;
  ASSERT_EQ(KXreadMPSFile(back.model, "free_row.mps", 0), 0);
  double L[2] = {0, 0}, U[2] = {0, 0};
  ASSERT_EQ(KXgetLPData(back.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, L, U),
            0);
  EXPECT_EQ(L[0], -1.0);
  EXPECT_EQ(U[0], -3.0);
  ASSERT_EQ(KXoptimize(back.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
}
