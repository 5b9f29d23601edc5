// Presolve on a convex QCQP whose columns are all fixed: presolve removes every column,
// and the verdict must weigh each quadratic row at the fixed point (its linear part
// alone may meet the right-hand side while the whole row does not).  An infeasible
// model must be reported infeasible, a feasible one optimal with the objective's value
// at the fixed point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

using Term = kxtest::QuadTerm;

struct Case {
  const char *name;
  std::vector<double> x;  // the fixed values (l = u)
  std::vector<double> c;
  std::vector<std::vector<double>> a;  // dense rows
  const char *types;
  std::vector<double> b;
  std::vector<Term> quad;
  bool feasible;
  double obj;  // objective at x when feasible
};

// Case 1: 2 x1 + 2 x2 - x0^2 / 2 >= 0 at x = (2, 2, -2): linear part 0, row value -2.
// Case 2: -2 x0 + 2 x1 - x2 + (x0^2 + x1^2 + 4 x1 x2 + 4 x2^2) / 2 <= 1 at x = (2, 2, 2):
// linear part -2, row value 18.  Cases 3 and 4 move the right-hand sides so that the
// fixed point meets the rows; the objective 3 x0 - 6 x1 + 3 x2 + x'Qx / 2 with
// Q = [6 6 0; 6 9 3; 0 3 5] is 76 at (2, 2, 2), and -6 x0 - 3 x2 + x'Qx / 2 with
// Q = [3 -4 0; -4 10 1; 0 1 4] is 8 at (2, 2, -2).
const std::vector<Term> kObj1{{-1, 0, 0, 3}, {-1, 0, 1, -4}, {-1, 1, 1, 10}, {-1, 1, 2, 1},
                              {-1, 2, 2, 4}};
const std::vector<Term> kObj2{{-1, 0, 0, 6}, {-1, 0, 1, 6}, {-1, 1, 1, 9}, {-1, 1, 2, 3},
                              {-1, 2, 2, 5}};

std::vector<Term> with(std::vector<Term> obj, const std::vector<Term> &row) {
  obj.insert(obj.end(), row.begin(), row.end());
  return obj;
}

const std::vector<Term> kRow1{{0, 0, 0, -1}};
const std::vector<Term> kRow2{{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 2, 2}, {0, 2, 2, 4}};

const Case kCases[] = {
    {"concave_part_of_ge_row", {2, 2, -2}, {-6, 0, -3}, {{0, 2, 2}}, "G", {0},
     with(kObj1, kRow1), false, 0},
    {"convex_part_of_le_row", {2, 2, 2}, {3, -6, 3}, {{-2, 2, -1}}, "L", {1},
     with(kObj2, kRow2), false, 0},
    {"ge_row_met", {2, 2, -2}, {-6, 0, -3}, {{0, 2, 2}}, "G", {-2.5},
     with(kObj1, kRow1), true, 8},
    {"le_row_met", {2, 2, 2}, {3, -6, 3}, {{-2, 2, -1}}, "L", {18},
     with(kObj2, kRow2), true, 76},
    // Two rows, only the second one fails at the fixed point.
    {"second_row_fails", {2, 2, 2}, {3, -6, 3}, {{-2, 2, -1}, {0, 1, 0}}, "LL", {18, 3},
     with(with(kObj2, kRow2), {{1, 0, 0, 1}}), false, 0},
};

TEST(PresolveQuadraticRowAllColumnsFixed, VerdictWeighsTheQuadraticTerms) {
  for (const int method : {KX_METHOD_AUTO, KX_METHOD_BARRIER}) {
    for (const Case &k : kCases) {
      SCOPED_TRACE(testing::Message() << k.name << ", method " << method);
      EnvModel em;
      KXmodel m = em.model;
      const int n = static_cast<int>(k.x.size());
      ASSERT_EQ(kxtest::load(m, kxtest::DenseLp{KX_MIN, 0.0, k.c, k.x, k.x, k.b, k.types, k.a}),
                0);
      ASSERT_EQ(kxtest::load_quad_terms(m, k.quad), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, method, &status), 0);
      if (!k.feasible) {
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
        continue;
      }
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0;
      std::vector<double> x(n, 0.0);
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      EXPECT_NEAR(obj, k.obj, 1e-7 * (1.0 + std::fabs(k.obj)));
      for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(x[j], k.x[j]);
    }
  }
}

}  // namespace
