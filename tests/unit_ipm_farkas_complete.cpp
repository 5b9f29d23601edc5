// Farkas rays with a column remainder the column's bounds cannot carry: x0, x1 in
// [0, 0.4] cannot reach x0 + x1 + 1e-11 x2 >= 1 unless x2 >= 0 reaches 2e10, and row 1
// is x2 <= u.  The candidate y = (1, 0) leaves 1e-11 on x2, the whole of its terms; the
// multiplier -1e-11 on row 1 cancels it at a cost of 1e-11 u to the gain 0.2.  A ray
// comes back exactly when the model is infeasible (u < 2e10), and it must prove that
// here, from the rows and bounds alone, in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/msk/crossover.h"

namespace {

ipm::Problem tiny_entry_model(double u) {
  ipm::Problem p;
  p.n = 3, p.m = 2;
  p.a.rows = 2, p.a.cols = 3;
  p.a.colStart = {0, 1, 2, 4};
  p.a.rowIndex = {0, 0, 0, 1};
  p.a.value = {1.0, 1.0, 1e-11, 1.0};
  p.c = {0.0, 0.0, 0.0};
  p.rowType = {ipm::kLower, ipm::kUpper};
  p.blc = {1.0, 0.0};
  p.buc = {0.0, u};
  p.colType = {ipm::kRanged, ipm::kRanged, ipm::kLower};
  p.blx = {0.0, 0.0, 0.0};
  p.bux = {0.4, 0.4, 0.0};
  return p;
}

// The gain of y on the model (rows' bounds less what the column bounds take of A'y), or
// -inf when a row's sign or a column's remainder beyond rounding has no bound to lean on.
long double exact_gain(const ipm::Problem &p, const std::vector<double> &y) {
  long double gain = 0.0L;
  for (int i = 0; i < p.m; ++i) {
    const bool lo = p.rowType[i] == ipm::kLower, up = p.rowType[i] == ipm::kUpper;
    if ((y[i] > 0.0 && !lo) || (y[i] < 0.0 && !up)) return -HUGE_VALL;
    gain += static_cast<long double>(y[i]) * (y[i] > 0.0 ? p.blc[i] : p.buc[i]);
  }
  for (int j = 0; j < p.n; ++j) {
    long double d = 0.0L, terms = 0.0L;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      d += static_cast<long double>(p.a.value[k]) * y[p.a.rowIndex[k]];
      terms += std::fabs(static_cast<long double>(p.a.value[k]) * y[p.a.rowIndex[k]]);
    }
    const bool up = p.colType[j] == ipm::kRanged;  // every column has its lower bound
    if (d > 0.0L && !up) {
      if (d > 1e-12L * terms) return -HUGE_VALL;
      continue;
    }
    gain -= d > 0.0L ? d * p.bux[j] : d * p.blx[j];
  }
  return gain;
}

TEST(IpmFarkasComplete, ARemainderIsCancelledOnlyWhereTheModelIsInfeasible) {
  const struct {
    double u;
    bool infeasible;
  } cases[] = {{5.0, true}, {1e10, true}, {1e12, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.u);
    const ipm::Problem p = tiny_entry_model(c.u);
    ipm::Result res;
    const bool found = ipm::farkas_certificate(p, {1.0, 0.0}, res);
    ASSERT_EQ(found, c.infeasible);
    if (!found) continue;
    ASSERT_EQ(res.y.size(), 2u);
    EXPECT_GT(exact_gain(p, res.y), 0.0L);
  }
}

}  // namespace
