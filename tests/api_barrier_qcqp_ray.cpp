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

#include <string>
#include <vector>

#include "api_support.h"

namespace {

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
      }
}

}  // namespace
