// The two-stage newsvendor core the sampling tests draw their demand for.
#pragma once

#include <gtest/gtest.h>

#include "kavor.h"

// min x - 1.5 y  s.t.  x <= 200 (stage 0),  y - x <= 0,  y <= d (stage 1),  x, y >= 0;
// the core demand d is 100, the stochastic data loaded empty.
inline void load_newsvendor_core(KXmodel m) {
  const double c[] = {1.0, -1.5}, b[] = {200, 0, 100}, lb[] = {0, 0}, ub[] = {1e30, 1e30};
  const int starts[] = {0, 2, 4}, rows[] = {0, 1, 1, 2};
  const double vals[] = {1, -1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 2, KX_MIN, 0.0, c, b, "LLL", 4, starts, nullptr, vals, rows, lb, ub), 0);
  const int rs[] = {0, 1, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
}
