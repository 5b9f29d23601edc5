// The two-stage "bug" program of the SMPS sample set, built through the interface: its
// core (rows C0 to C3, columns x01 to x06), its stages (C0 and x01 to x03 in stage 0)
// and its two explicit scenarios on the right-hand sides of C1 to C3.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"

namespace stocbug {

// Loads the core; rowOrder and colOrder, when given, say which core row (column)
// stands at each position of the loaded model, so that the same program can be
// loaded out of stage order.
inline int load_core(KXmodel m, const std::vector<int> &rowOrder = {0, 1, 2, 3},
                     const std::vector<int> &colOrder = {0, 1, 2, 3, 4, 5}) {
  // Column entries of the core (row, value); rows C0..C3 = 0..3.
  const std::vector<std::vector<int>> colRows = {{3, 1, 0}, {2, 1, 0}, {3, 2, 0}, {3, 1}, {2, 1}, {3, 2}};
  const double cost[] = {1, 1, 1, 0.5, 0.5, 0.5};
  const double rhs[] = {0, 1, 1, 1};
  std::vector<int> rowPos(4);
  for (int i = 0; i < 4; ++i) rowPos[rowOrder[i]] = i;
  std::vector<int> starts{0}, rows;
  std::vector<double> vals, c, b, lb(6, 0.0), ub(6, 1e30);
  for (int j = 0; j < 6; ++j) {
    const int src = colOrder[j];
    c.push_back(cost[src]);
    for (int r : colRows[src]) {
      rows.push_back(rowPos[r]);
      vals.push_back(1.0);
    }
    starts.push_back(static_cast<int>(rows.size()));
  }
  for (int i = 0; i < 4; ++i) b.push_back(rhs[rowOrder[i]]);
  return KXloadLPData(m, 4, 6, KX_MIN, 0.0, c.data(), b.data(), "GGGG", static_cast<int>(rows.size()),
                      starts.data(), nullptr, vals.data(), rows.data(), lb.data(), ub.data());
}

// Stage arrays for the loaded order.
inline int load_stages(KXmodel m, const std::vector<int> &rowOrder = {0, 1, 2, 3},
                       const std::vector<int> &colOrder = {0, 1, 2, 3, 4, 5}) {
  std::vector<int> rs, cs;
  for (int r : rowOrder) rs.push_back(r == 0 ? 0 : 1);
  for (int c : colOrder) cs.push_back(c < 3 ? 0 : 1);
  return KXloadStageData(m, 2, rs.data(), cs.data());
}

// Scenario j with right-hand sides v1, v2, v3 of C1 to C3 (given by their loaded rows).
inline int add_scenario(KXmodel m, int j, const int rows[3], const double v[3]) {
  const int cols[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  return KXaddScenario(m, j, -1, 1, 0.5, 3, rows, cols, nullptr, v, KX_REPLACE);
}

// The whole program in core order.
inline void load_program(KXmodel m) {
  ASSERT_EQ(load_core(m), 0);
  ASSERT_EQ(load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const int rows[] = {1, 2, 3};
  const double s0[] = {1, 1, 0}, s1[] = {0, 1, 0};
  ASSERT_EQ(add_scenario(m, 0, rows, s0), 0);
  ASSERT_EQ(add_scenario(m, 1, rows, s1), 0);
}

}  // namespace stocbug
