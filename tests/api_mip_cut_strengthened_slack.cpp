// Row slacks that the root marks integral and that node tightening later turns
// fractional: the variable-bound coefficient strengthening rewrites x0 + x1 >= 1 (x1 is
// 0 or at least 1.5) as x0 + 2/3 x1 >= 1, and the Gomory cuts, which round over
// integral slacks, must not keep rounding that row's slack as an integer.  The model
// has one continuous column, so its optimum is found by trying every integer point and
// placing the continuous column at the better end of the interval the rows leave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "api_mip_support.h"

namespace {

// The optimum of lp whose columns are integer except column `cont`, by enumeration.
double enumerate_one_continuous(const kxtest::DenseLp &lp, int cont, bool *feasible) {
  const int n = lp.cols();
  std::vector<int> x(n);
  for (int j = 0; j < n; ++j) x[j] = static_cast<int>(lp.l[j]);
  const double s = lp.sense == KX_MAX ? -1.0 : 1.0;
  double best = INFINITY;
  *feasible = false;
  for (;;) {
    double lo = lp.l[cont], hi = lp.u[cont];
    bool ok = true;
    for (int i = 0; i < lp.rows() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j)
        if (j != cont) act += lp.a[i][j] * x[j];
      const double a = lp.a[i][cont], room = lp.b[i] - act;
      const char t = lp.types[i];
      if (a == 0.0) {
        ok = t == 'L' ? room >= -1e-9 : t == 'G' ? room <= 1e-9 : std::fabs(room) <= 1e-9;
      } else if (t == 'E') {
        lo = std::max(lo, room / a);
        hi = std::min(hi, room / a);
      } else if ((t == 'L') == (a > 0.0)) {
        hi = std::min(hi, room / a);
      } else {
        lo = std::max(lo, room / a);
      }
    }
    if (ok && lo <= hi + 1e-9) {
      double obj = lp.objConst;
      for (int j = 0; j < n; ++j)
        if (j != cont) obj += lp.c[j] * x[j];
      obj += lp.c[cont] * (s * lp.c[cont] < 0.0 ? hi : lo);
      best = std::min(best, s * obj);
      *feasible = true;
    }
    int k = 0;
    while (k < n && (k == cont || x[k] == static_cast<int>(lp.u[k]))) {
      if (k != cont) x[k] = static_cast<int>(lp.l[k]);
      ++k;
    }
    if (k == n) break;
    ++x[k];
  }
  return s * best;
}

// min 3x0 + 2x1 - x2 - x3 over x0 in {0, 1}, x1 in {0, 2, 3} (x1 <= 3.5 y8, x1 >= 1.5 y8),
// x2 in {0} or [1, 4] (y7), x3 in {0} or [1, 3] (y6) and at most one of x0, x3 nonzero
// (y4 + y5 <= 1).  Optimum 1 at x = (0, 2, 0, 3); the fault answered 3.
kxtest::DenseLp switched_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {3, 2, -1, -1, 0, 0, 0, 0, 0};
  lp.a = {{0, 1, 2, 0, 0, 0, 0, 0, 0},  {-3, 3, 0, 0, 0, 0, 0, 0, 0},  {0, 0, 2, 0, 0, 0, 0, 0, 0},
          {0, -2, 0, 3, 0, 0, 0, 0, 0}, {-2, 0, 1, 0, 0, 0, 0, 0, 0},  {-1, -1, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, -3, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, 0},  {0, 0, 0, 1, 0, -3, 0, 0, 0},
          {0, 0, 0, 0, 1, 1, 0, 0, 0},  {0, 0, 0, 1, 0, 0, -3, 0, 0},  {0, 0, 0, 1, 0, 0, -1, 0, 0},
          {0, 0, 1, 0, 0, 0, 0, -4, 0}, {0, 0, 1, 0, 0, 0, 0, -1, 0},  {0, 1, 0, 0, 0, 0, 0, 0, -3.5},
          {0, 1, 0, 0, 0, 0, 0, 0, -1.5}};
  lp.b = {2, 7, 0, -1, 1, -1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  lp.types = "LLGGLLGLLLLGLGLG";
  lp.l = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  lp.u = {1, 3, 4, 3, 1, 1, 1, 1, 1};
  return lp;
}

}  // namespace

TEST(MipCutStrengthenedSlack, FractionalCoefficientEndsIntegralSlack) {
  const kxtest::DenseLp lp = switched_model();
  const std::string types = "IICIIIIII";
  bool feasible = false;
  const double best = enumerate_one_continuous(lp, 2, &feasible);
  ASSERT_TRUE(feasible);
  ASSERT_NEAR(best, 1.0, 1e-9);
  // Presolve off leaves the strengthening to node tightening; with presolve on it is
  // the reference.
  for (int level : {0, -1}) {
    const mipapi::Result r = mipapi::solve_without_heuristics(lp, types, level);
    ASSERT_EQ(r.rc, 0) << "level " << level;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << "level " << level;
    EXPECT_NEAR(r.obj, best, 1e-6) << "level " << level;
    ASSERT_EQ(r.x.size(), lp.c.size());
    EXPECT_LE(kxtest::row_relative_miss(lp, r.x), 1e-7) << "level " << level;
  }
}
