// The three-stage inventory program of the stochastic tests: x0 (stage 0, cost 1,
// [0, 10]); x1 (2, [0, 10]), i1 (0.5), s1 (4) in stage 1; i2 (0.5), s2 (4) in stage 2;
// r0: x0 <= 8, r1: x0 - i1 + s1 = d1, r2: i1 + x1 - i2 + s2 = d2; d1 in {2, 4} and
// d2 in {1, 3}, each with probabilities 0.5 (4 scenarios, 7 nodes).
#pragma once

#include <gtest/gtest.h>

#include "kavor.h"

namespace stocinv3 {

// The core (columns x0, x1, i1, s1, i2, s2; rows r0, r1, r2), its stages and an empty
// set of stochastic parameters; with sense KX_MAX the costs are negated, so that the
// optimum is the negated one of the minimising program; c0 is the objective constant.
inline void load_core(KXmodel m, int sense = KX_MIN, double c0 = 0.0) {
  double c[] = {1, 2, 0.5, 4, 0.5, 4};
  if (sense == KX_MAX)
    for (double &v : c) v = -v;
  const double b[] = {8, 0, 0};
  const int starts[] = {0, 2, 3, 5, 6, 7, 8};
  const int rows[] = {0, 1, 2, 1, 2, 1, 2, 2};
  const double a[] = {1, 1, 1, -1, 1, 1, -1, 1};
  const double lb[] = {0, 0, 0, 0, 0, 0}, ub[] = {10, 10, 1e30, 1e30, 1e30, 1e30};
  ASSERT_EQ(KXloadLPData(m, 3, 6, sense, c0, c, b, "LEE", 8, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 2}, cs[] = {0, 1, 1, 1, 2, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
}

// The core with the two random demands.
inline void load(KXmodel m, int sense = KX_MIN, double c0 = 0.0) {
  load_core(m, sense, c0);
  if (::testing::Test::HasFatalFailure()) return;
  const double p[] = {0.5, 0.5}, d1[] = {2, 4}, d2[] = {1, 3};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 2, KX_COL_RHS, -1, 2, p, d2, KX_REPLACE), 0);
}

}  // namespace stocinv3
