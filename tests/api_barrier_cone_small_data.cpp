// Cone models whose right-hand sides and bounds are all tiny: the minimum-norm point of
// two orthogonal rows, x = A'(AA')^-1 b = beta (1.5, 0.5, 1.5, 0.5) for b = beta (4, 2),
// of norm beta sqrt(5), written once with a quadratic cone (min t, t >= |x|) and once
// with a rotated one (min t, 2 t u >= |x|^2, u fixed at beta: t = 5 beta / 2).  The
// objective must come back to the digits the tolerances promise relative to its own
// size, not to one plus it: with beta = 1e-5 a gap of 1e-10 is a relative error of 1e-5.
// The same point once more through a quadratic row: min t with 1/2 |x|^2 - t <= 0,
// optimum 5/2 beta^2.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

struct SmallCase {
  const char *name;
  char cone;
  double beta;
};

// Columns t, x1..x4 (and u for the rotated cone); rows x1+x2+x3+x4 = 4 beta and
// x1-x2+x3-x4 = 2 beta.
void check_minimum_norm(const SmallCase &sc, int presolve) {
  EnvModel em;
  KXmodel m = em.model;
  const bool rot = sc.cone == 'R';
  const int n = rot ? 6 : 5;
  const double b = sc.beta;
  std::vector<double> c(n, 0.0), l(n, -1e30), u(n, 1e30);
  c[0] = 1.0;
  if (rot) l[5] = u[5] = b;
  const double rhs[] = {4 * b, 2 * b};
  std::vector<int> beg, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    beg.push_back(static_cast<int>(idx.size()));
    if (j >= 1 && j <= 4) {
      idx.push_back(0), val.push_back(1.0);
      idx.push_back(1), val.push_back(j % 2 ? 1.0 : -1.0);
    }
  }
  beg.push_back(static_cast<int>(idx.size()));
  ASSERT_EQ(KXloadLPData(m, 2, n, KX_MIN, 0.0, c.data(), rhs, "EE", beg[n], beg.data(), nullptr,
                         val.data(), idx.data(), l.data(), u.data()),
            0);
  std::vector<int> coneBeg{0, n}, coneCols;
  if (rot) coneCols = {0, 5, 1, 2, 3, 4};
  else coneCols = {0, 1, 2, 3, 4};
  const char type[] = {sc.cone, 0};
  ASSERT_EQ(KXloadConeData(m, 1, type, coneBeg.data(), coneCols.data()), 0);
  if (presolve == 0) {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  const double want = rot ? 2.5 * b : std::sqrt(5.0) * b;
  double obj = 0.0, x[6] = {};
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
  EXPECT_NEAR(obj, want, 1e-7 * want);
  const double point[] = {1.5, 0.5, 1.5, 0.5};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j + 1], point[j] * b, 1e-6 * b) << "x" << j + 1;
}

TEST(BarrierConeSmallData, MinimumNormToItsOwnDigits) {
  const SmallCase cases[] = {{"quadratic cone, 1e-5", 'Q', 1e-5},
                             {"quadratic cone, 1e-7", 'Q', 1e-7},
                             {"rotated cone, 1e-5", 'R', 1e-5},
                             {"rotated cone, 1e-7", 'R', 1e-7},
                             {"quadratic cone, 1 (unchanged)", 'Q', 1.0}};
  for (const SmallCase &sc : cases)
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << sc.name << ", presolve " << presolve);
      check_minimum_norm(sc, presolve);
    }
}

// Columns x1..x4, t; rows as above and 1/2 (x1^2 + ... + x4^2) - t <= 0.
void check_quadratic_row(double b) {
  EnvModel em;
  KXmodel m = em.model;
  std::vector<double> c(5, 0.0), l(5, -1e30), u(5, 1e30);
  c[4] = 1.0;
  const double rhs[] = {4 * b, 2 * b, 0.0};
  std::vector<int> beg, idx;
  std::vector<double> val;
  for (int j = 0; j < 5; ++j) {
    beg.push_back(static_cast<int>(idx.size()));
    if (j < 4) {
      idx.push_back(0), val.push_back(1.0);
      idx.push_back(1), val.push_back(j % 2 ? -1.0 : 1.0);
    } else {
      idx.push_back(2), val.push_back(-1.0);
    }
  }
  beg.push_back(static_cast<int>(idx.size()));
  ASSERT_EQ(KXloadLPData(m, 3, 5, KX_MIN, 0.0, c.data(), rhs, "EEL", beg[5], beg.data(), nullptr,
                         val.data(), idx.data(), l.data(), u.data()),
            0);
  int rows[] = {2, 2, 2, 2}, cols[] = {0, 1, 2, 3};
  double q[] = {1, 1, 1, 1};
  ASSERT_EQ(KXloadQCData(m, 4, rows, cols, cols, q), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  const double want = 2.5 * b * b;
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, want, 1e-7 * want);
}

TEST(BarrierConeSmallData, QuadraticRowToItsOwnDigits) {
  for (double b : {1e-3, 1e-5}) {
    SCOPED_TRACE(testing::Message() << "beta " << b);
    check_quadratic_row(b);
  }
}

}  // namespace
