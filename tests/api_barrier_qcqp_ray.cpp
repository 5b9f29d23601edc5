// KXoptimize with the barrier on convex QCQPs that have a ray of decrease.  Model
// (a random model of a sweep):
//
//   min -3 x0 + 4 x1 - 3 x2 + x3 + 1/2 (4 x1^2 - 4 x1 x3 + x3^2)
//   s.t. -2 x0 - 2 x2 + 1/2 (x1^2 + x3^2) <= -2,  -2 x2 - 2 x3 >= -6,
//        x0 >= 0, x1 >= -3, 0 <= x2 <= 6, -3 <= x3 <= 4.
//
// x = (1, 0, 0, 0) is feasible and x + t e0 stays so for every t >= 0 (x0 only enters
// the first row, with a negative coefficient), while the objective falls by 3 t: the
// model is unbounded.  The iterations reach that ray with a remnant of x1 of 3e-8 of its
// size that holds Px off zero, and once ended with 2019 and status 12.  With an empty
// row 0 = -3 beside it the model has no point at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// The status KXoptimize gives the MPS file of the test data with the method, and
// presolve off when presolve is 0 (the default level otherwise).
void expect_file_status(const std::string &file, int method, int presolve, int want) {
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  if (presolve == 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  int status = -1;
  EXPECT_EQ(KXoptimize(em.model, method, &status), 0);
  EXPECT_EQ(status, want);
}

void load_qcqp(KXmodel m, bool emptyRow) {
  const double c[] = {-3, 4, -3, 1};
  const double b[] = {-2, -6, -3};
  const char *types = emptyRow ? "LGE" : "LG";
  const int beg[] = {0, 1, 1, 3, 4};
  const int idx[] = {0, 0, 1, 1};
  const double val[] = {-2, -2, -2, -2};
  const double l[] = {0, -3, 0, -3};
  const double u[] = {1e30, 1e30, 6, 4};
  ASSERT_EQ(KXloadLPData(m, emptyRow ? 3 : 2, 4, KX_MIN, 0.0, c, b, types, 4, beg, nullptr, val,
                         idx, l, u),
            0);
  const int rows[] = {-1, -1, -1, 0, 0};
  const int c1[] = {1, 1, 3, 1, 3};
  const int c2[] = {1, 3, 3, 1, 3};
  const double q[] = {4, -2, 1, 1, 1};
  ASSERT_EQ(KXloadQCData(m, 5, rows, c1, c2, q), 0);
}

TEST(BarrierQcqpRay, UnboundedModelIsReportedUnboundedAndEmptyRowInfeasible) {
  struct Case {
    bool emptyRow;
    int expected;
  };
  for (const Case &k : {Case{false, KX_STATUS_UNBOUNDED}, Case{true, KX_STATUS_INFEASIBLE}})
    for (int method : {KX_METHOD_BARRIER, KX_METHOD_AUTO})
      for (int presolve : {0, -1}) {
        SCOPED_TRACE(std::string(k.emptyRow ? "empty row" : "no empty row") + ", method " +
                     std::to_string(method) + ", presolve " + std::to_string(presolve));
        EnvModel em;
        ASSERT_NE(em.model, nullptr);
        load_qcqp(em.model, k.emptyRow);
        if (presolve == 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        }
        int status = -1;
        EXPECT_EQ(KXoptimize(em.model, method, &status), 0);
        EXPECT_EQ(status, k.expected);
        if (k.emptyRow && presolve == 0 && method == KX_METHOD_BARRIER) {
          // The row 0 = -3 is a verdict by itself: no iteration is needed for it.
          int iterations = -1;
          ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_BAR_ITER, &iterations), 0);
          EXPECT_EQ(iterations, 0);
        }
      }
}

// Empty rows whose right-hand side no point meets, beside a bounded convex objective and
// beside a ray of decrease; an empty row that 0 meets (0 <= 2, 0 = 1e-12) changes
// nothing.
TEST(BarrierQcqpRay, EmptyRowDecidesBeforeTheIterations) {
  struct Case {
    char type;
    double rhs;
    bool ray;
    int expected;
  };
  const Case cases[] = {
      {'E', -3.0, false, KX_STATUS_INFEASIBLE}, {'L', -1.0, false, KX_STATUS_INFEASIBLE},
      {'G', 0.5, true, KX_STATUS_INFEASIBLE},   {'E', 2.0, true, KX_STATUS_INFEASIBLE},
      {'L', 2.0, false, KX_STATUS_OPTIMAL},     {'E', 1e-12, false, KX_STATUS_OPTIMAL},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string("row ") + k.type + " " + std::to_string(k.rhs) +
                 (k.ray ? ", with a ray" : ""));
    // min x0^2 + x1^2 - x0 (optimum -1/4 at (1/2, 0)), or -x0 + x1^2 with x0 >= 0 free
    // above (a ray along x0); x0 + x1 <= 4 only without the ray.
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    const double c[] = {-1, 0};
    const double b[] = {k.ray ? 1e30 : 4.0, k.rhs};
    const char types[] = {k.ray ? 'N' : 'L', k.type, 0};
    const int beg[] = {0, 1, 2};
    const int idx[] = {0, 0};
    const double val[] = {1, 1};
    const double l[] = {0, -1e30};
    const double u[] = {1e30, 1e30};
    ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, types, 2, beg, nullptr, val, idx,
                           l, u),
              0);
    const int rows[] = {-1, -1};
    const int cols[] = {0, 1};
    const double q0[] = {2, 2}, q1[] = {0, 2};
    ASSERT_EQ(KXloadQCData(em.model, k.ray ? 1 : 2, k.ray ? rows + 1 : rows, k.ray ? cols + 1 : cols,
                           k.ray ? cols + 1 : cols, k.ray ? q1 + 1 : q0),
              0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = -1;
    EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, k.expected);
    int iterations = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_BAR_ITER, &iterations), 0);
    if (k.expected == KX_STATUS_INFEASIBLE) {
      EXPECT_EQ(iterations, 0);
    } else {
      double obj = 0.0, x[2] = {0, 0};
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
      EXPECT_NEAR(obj, -0.25, 1e-7);
      EXPECT_NEAR(x[0], 0.5, 1e-6);
      EXPECT_NEAR(x[1], 0.0, 1e-6);
    }
  }
}

// A QCQP with a ray of decrease whose rows R0000003 (<= 20) and R0000004 (>= 21) have the
// same entries: no point meets both.  The ray is no answer here; the model is infeasible.
TEST(BarrierQcqpRay, RayOfDecreaseBesideConflictingRowsIsInfeasible) {
  for (int method : {KX_METHOD_BARRIER, KX_METHOD_AUTO})
    for (int presolve : {0, -1}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", presolve " + std::to_string(presolve));
      expect_file_status("qcqp_ray_conflicting_rows.mps", method, presolve, KX_STATUS_INFEASIBLE);
    }
}

// Random convex QCQPs with a ray of decrease whose constraints have no common point:
// x5^2 + x6^2 + 2 x6 <= -1.1 (the left side is at least -1); the ball x7^2 + x8^2 + x9^2
// <= 9 beside x7 - x8 - 2 x9 >= 7.72 (above 3 sqrt 6); the disc x7^2 + x8^2 <= 1 beside
// x7 >= 1.5; the rows -x0 + 3 x1 + 3 x4 <= -8 and >= -7.  The iterations followed the ray
// and stalled before either certificate formed, and the barrier ended with 2019.
TEST(BarrierQcqpRay, RayOfDecreaseBesideConstraintsWithoutCommonPointIsInfeasible) {
  struct Case {
    const char *file;
    bool presolved;  // presolve alone already decides it
  };
  const Case cases[] = {
      {"qcqp_ray_unmet_quadratic_row.mps", false},
      {"qcqp_ray_ball_beyond_halfspace.mps", false},
      {"qcqp_ray_ball_beyond_bound.mps", false},
      {"qcqp_ray_conflicting_rows_2.mps", true},
  };
  for (const Case &k : cases)
    for (int method : {KX_METHOD_BARRIER, KX_METHOD_AUTO})
      for (int presolve : {0, -1}) {
        if (k.presolved && presolve != 0) continue;
        SCOPED_TRACE(std::string(k.file) + ", method " + std::to_string(method) + ", presolve " +
                     std::to_string(presolve));
        expect_file_status(k.file, method, presolve, KX_STATUS_INFEASIBLE);
      }
}

// A wide parabolic row 1/2 (7 x0 + 3 x1)^2 + x1 <= 580, whose points run off along
// (3, -7), beside the ball row x2^2 + x3^2 + x4^2 + 2 x3 - 2 x4 <= r (the left side is at
// least -2, at (0, -1, 1)); all columns free.  With r = -2.1 no point meets the ball row.
// The iterations on that model stalled with or without an objective (2019), and with
// the ray -x0 of the parabola the constraints alone stalled, so the model was called
// unbounded.  With r = -1.9: min x2 = -sqrt(0.1), and -x0 is unbounded.
TEST(BarrierQcqpRay, WideParabolaBesideAnUnmetBallRow) {
  struct Case {
    double r;
    int objColumn;  // -1 no objective; 0: min -x0; 2: min x2
    int expected;
  };
  const Case cases[] = {
      {-2.1, -1, KX_STATUS_INFEASIBLE}, {-2.1, 0, KX_STATUS_INFEASIBLE},
      {-2.1, 2, KX_STATUS_INFEASIBLE},  {-1.9, 2, KX_STATUS_OPTIMAL},
      {-1.9, 0, KX_STATUS_UNBOUNDED},
  };
  for (const Case &k : cases)
    for (int presolve : {0, -1}) {
      SCOPED_TRACE("r " + std::to_string(k.r) + ", objective column " +
                   std::to_string(k.objColumn) + ", presolve " + std::to_string(presolve));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      double c[5] = {0, 0, 0, 0, 0};
      if (k.objColumn == 0) c[0] = -1;
      if (k.objColumn == 2) c[2] = 1;
      const double b[] = {580, k.r};
      const int beg[] = {0, 0, 1, 1, 2, 3};
      const int idx[] = {0, 1, 1};
      const double val[] = {1, 2, -2};
      const double l[] = {-1e30, -1e30, -1e30, -1e30, -1e30};
      const double u[] = {1e30, 1e30, 1e30, 1e30, 1e30};
      ASSERT_EQ(KXloadLPData(em.model, 2, 5, KX_MIN, 0.0, c, b, "LL", 3, beg, nullptr, val, idx,
                             l, u),
                0);
      const int rows[] = {0, 0, 0, 1, 1, 1};
      const int c1[] = {0, 0, 1, 2, 3, 4};
      const int c2[] = {0, 1, 1, 2, 3, 4};
      const double q[] = {49, 21, 9, 2, 2, 2};
      ASSERT_EQ(KXloadQCData(em.model, 6, rows, c1, c2, q), 0);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, k.expected);
      if (k.expected == KX_STATUS_OPTIMAL) {
        double obj = 0.0, x[5] = {0, 0, 0, 0, 0};
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
        EXPECT_NEAR(obj, -std::sqrt(0.1), 1e-7);
        EXPECT_NEAR(x[3], -1.0, 1e-5);
        EXPECT_NEAR(x[4], 1.0, 1e-5);
      }
    }
}

// Random convex QCQPs with a ray of decrease whose entries lie on columns of the
// objective's quadratic part, P d = 0 with d nonzero there: d = (1, 0, 1, 1, -1) and
// d = (0, 0, 0, 1, 1, 1, -1).  The iterations meet P d = 0 only to about 1e-7 of the
// ray's gain; no entry of it is a remnant to trim, and the barrier ended with 2019.
TEST(BarrierQcqpRay, RayOnColumnsOfTheQuadraticPartIsUnbounded) {
  for (const char *file :
       {"qcqp_ray_on_quadratic_columns.mps", "qcqp_ray_on_quadratic_columns_2.mps"})
    for (int method : {KX_METHOD_BARRIER, KX_METHOD_AUTO})
      for (int presolve : {0, -1}) {
        SCOPED_TRACE(std::string(file) + ", method " + std::to_string(method) + ", presolve " +
                     std::to_string(presolve));
        expect_file_status(file, method, presolve, KX_STATUS_UNBOUNDED);
      }
}

}  // namespace
