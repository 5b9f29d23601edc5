// KXoptimize with the barrier on convex QPs whose objective falls without limit along a
// direction d with Q d = 0 that the rows and bounds allow, beside bounded twins that
// keep their optima.  On such models the iterations stalled with the dual residual where
// it started while tau and kappa collapsed, and the solve ended with 2019 and status 12.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api_support.h"
#include "qp_column_support.h"

namespace {

const double kInf = 1e30;

// One QP in the loader's column form; q holds (i, j, v) with i <= j for 1/2 x'Qx.
struct Qp {
  const char *name;
  std::vector<double> c, b;
  std::string types;
  std::vector<std::vector<std::pair<int, double>>> cols;  // (row, value) per column
  std::vector<double> l, u;
  std::vector<std::tuple<int, int, double>> q;
  int expected;
  double optimum;  // when expected is optimal
};

void load(KXmodel m, const Qp &p) {
  load_qp_columns(m, 0.0, p.c, p.b, p.types, p.cols, p.l, p.u, p.q);
}

TEST(BarrierQpRecession, RayOfDecreaseIsUnboundedAndBoundedTwinsKeepOptima) {
  const Qp cases[] = {
      // Free x4, x5 with linear costs beside a diagonal Q on the others: x5 grows along
      // row 1 (>= 1, coefficient 1.1) at a gain of 1.9 a unit.
      {"free columns beside a diagonal Q",
       {3.8, 2.1, -2.4, 4, 3.9, -1.9, 3.7},
       {3.7, 1},
       "EG",
       {{{1, -0.9}}, {{0, -1.7}, {1, -1.2}}, {{1, 2}}, {{1, 2.2}}, {{1, 1.7}}, {{1, 1.1}}, {{0, 1.5}}},
       {-kInf, -3, -2, -2, -kInf, -kInf, -3},
       {kInf, 4, -2, -2, kInf, kInf, 4},
       {{0, 0, 2.4}, {1, 1, 3.2}, {2, 2, 3.5}, {3, 3, 1.9}, {6, 6, 1.5}},
       KX_STATUS_UNBOUNDED, 0.0},
      // min -4 x0 - 3 x2 - 3 x3 + 9/2 (x0 + x2)^2, x0 = -1, x2 >= -3, x1 + 2 x3 = -1 with
      // x1, x3 free: x3 outside Q runs to +inf (x1 = -1 - 2 x3) at a gain of 3.
      {"free column outside Q in an equality row",
       {-4, 0, -3, -3},
       {-1, -1},
       "EG",
       {{}, {{0, 1}}, {}, {{0, 2}}},
       {-1, -kInf, -3, -kInf},
       {-1, kInf, kInf, kInf},
       {{0, 0, 9}, {0, 2, 9}, {2, 2, 9}},
       KX_STATUS_UNBOUNDED, 0.0},
      // The same with x3 <= 5: x2 = 4/3, x3 = 5, optimum 4 - 4 + 1/2 - 15 = -14.5.
      {"the same with x3 bounded",
       {-4, 0, -3, -3},
       {-1, -1},
       "EG",
       {{}, {{0, 1}}, {}, {{0, 2}}},
       {-1, -kInf, -3, -kInf},
       {-1, kInf, kInf, 5},
       {{0, 0, 9}, {0, 2, 9}, {2, 2, 9}},
       KX_STATUS_OPTIMAL, -14.5},
      // min 1/2 (x0 - x1)^2 - x0 - x1, x0 - x1 <= 3, x >= 0: along (1, 1), the null
      // direction of Q, the objective falls by 2 a unit.
      {"ray along the null direction of Q",
       {-1, -1},
       {3},
       "L",
       {{{0, 1}}, {{0, -1}}},
       {0, 0},
       {kInf, kInf},
       {{0, 0, 1}, {0, 1, -1}, {1, 1, 1}},
       KX_STATUS_UNBOUNDED, 0.0},
      // x0 + x1 <= 4 cuts that direction off: optimum -4 on x0 = x1 = 2.
      {"null direction of Q cut off by a row",
       {-1, -1},
       {4},
       "L",
       {{{0, 1}}, {{0, 1}}},
       {0, 0},
       {kInf, kInf},
       {{0, 0, 1}, {0, 1, -1}, {1, 1, 1}},
       KX_STATUS_OPTIMAL, -4.0},
      // min 1/2 (x0 - x1)^2 - x0 + x1, x free: the cost is flat along the null direction
      // (c'd = 0), optimum -1/2 wherever x0 - x1 = 1.
      {"null direction of Q without gain",
       {-1, 1},
       {10},
       "N",
       {{{0, 1}}, {{0, 1}}},
       {-kInf, -kInf},
       {kInf, kInf},
       {{0, 0, 1}, {0, 1, -1}, {1, 1, 1}},
       KX_STATUS_OPTIMAL, -0.5},
  };
  // Presolve off (0) and at its default level (-1).
  for (const Qp &k : cases)
    for (int presolve : {0, -1}) {
      SCOPED_TRACE(std::string(k.name) + ", presolve " + std::to_string(presolve));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      load(em.model, k);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, k.expected);
      if (k.expected == KX_STATUS_OPTIMAL && status == KX_STATUS_OPTIMAL) {
        double obj = 0.0;
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
        EXPECT_NEAR(obj, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));
      }
    }
}

}  // namespace
