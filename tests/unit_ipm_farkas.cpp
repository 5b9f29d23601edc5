// Farkas rays of the crossover's "infeasible" ends (farkas_certificate): a candidate is
// taken only when it proves infeasibility of the model as given, and the ray handed
// back must prove it when checked here from the rows and bounds alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/msk/crossover.h"

namespace {

using ipm::BoundType;

// Two columns, two rows: row 0 is x0 + x1 >= lo0, row 1 is x0 + x1 <= up1 (or free).
ipm::Problem two_rows(double lo0, double up1, BoundType t1, double x0lo, double x0up,
                      double x1up) {
  ipm::Problem p;
  p.n = 2, p.m = 2;
  p.a.rows = 2, p.a.cols = 2;
  p.a.colStart = {0, 2, 4};
  p.a.rowIndex = {0, 1, 0, 1};
  p.a.value = {1.0, 1.0, 1.0, 1.0};
  p.c = {1.0, -1.0};
  p.rowType = {ipm::kLower, t1};
  p.blc = {lo0, 0.0};
  p.buc = {0.0, up1};
  p.colType = {ipm::kRanged, ipm::kRanged};
  p.blx = {x0lo, 0.0};
  p.bux = {x0up, x1up};
  return p;
}

// The gain of ray y (y_i > 0 on a row's lower bound, < 0 on its upper one): the least
// value y'Ax takes on the rows' bounds less the most the columns' box allows; parts of
// A'y below 1e-9 count as zero.  Positive proves the model infeasible.
double farkas_gain(const ipm::Problem &p, const std::vector<double> &y) {
  double rows = 0.0, cols = 0.0;
  for (int i = 0; i < p.m; ++i) {
    if (y[i] > 0.0) {
      if (p.rowType[i] != ipm::kLower && p.rowType[i] != ipm::kRanged &&
          p.rowType[i] != ipm::kFixed)
        return -HUGE_VAL;
      rows += y[i] * p.blc[i];
    } else if (y[i] < 0.0) {
      if (p.rowType[i] != ipm::kUpper && p.rowType[i] != ipm::kRanged &&
          p.rowType[i] != ipm::kFixed)
        return -HUGE_VAL;
      rows += y[i] * (p.rowType[i] == ipm::kFixed ? p.blc[i] : p.buc[i]);
    }
  }
  for (int j = 0; j < p.n; ++j) {
    double d = 0.0;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      d += p.a.value[k] * y[p.a.rowIndex[k]];
    if (std::fabs(d) <= 1e-9) continue;
    cols += d > 0.0 ? d * p.bux[j] : d * p.blx[j];
  }
  return rows - cols;
}

struct FarkasCase {
  const char *name;
  ipm::Problem p;
  std::vector<double> candidate;
  bool infeasible;
};

TEST(IpmFarkas, RayOnlyForInfeasibleModelsAndItProvesIt) {
  const double nudge = 1.0 + std::ldexp(1.0, -52);
  const FarkasCase cases[] = {
      // x0, x1 in [0, 0.5] cannot reach x0 + x1 >= 2: Clp's ray, no ray, a wrong one.
      {"box too small", two_rows(2.0, 0.0, ipm::kFree, 0.0, 0.5, 0.5), {1.0, 0.0}, true},
      {"box too small, no candidate", two_rows(2.0, 0.0, ipm::kFree, 0.0, 0.5, 0.5), {}, true},
      {"box too small, wrong candidate", two_rows(2.0, 0.0, ipm::kFree, 0.0, 0.5, 0.5),
       {0.0, 1.0}, true},
      // x0 + x1 >= 1 is met at x = (0.5, 0.5): no candidate may pass.
      {"feasible", two_rows(1.0, 0.0, ipm::kFree, 0.0, 0.5, 0.5), {1.0, 0.0}, false},
      {"feasible, no candidate", two_rows(1.0, 0.0, ipm::kFree, 0.0, 0.5, 0.5), {}, false},
      // 2 <= x0 + x1 <= 1 with x0 in [-1e20, 1e20]: a ray off by rounding leaves 2^-52 on
      // x0, which that bound must not carry.
      {"rows contradict, far column", two_rows(2.0, 1.0, ipm::kUpper, -1e20, 1e20, 10.0),
       {1.0, -nudge}, true},
      {"rows contradict, far column, far ray", two_rows(2.0, 1.0, ipm::kUpper, -1e20, 1e20, 10.0),
       {1e20, -1e20}, true},
  };
  for (const FarkasCase &c : cases) {
    SCOPED_TRACE(c.name);
    ipm::Result res;
    const bool found = ipm::farkas_certificate(c.p, c.candidate, res);
    ASSERT_EQ(found, c.infeasible);
    if (!found) continue;
    EXPECT_TRUE(res.certificate);
    ASSERT_EQ(res.y.size(), 2u);
    double size = 0.0;
    for (double v : res.y) size = std::max(size, std::fabs(v));
    ASSERT_GT(size, 0.0);
    std::vector<double> y = res.y;
    for (double &v : y) v /= size;
    EXPECT_GT(farkas_gain(c.p, y), 1e-6);
  }
}

}  // namespace
