// Checks of the set-row reductions on hand-built working copies: set rows written by
// their literals, and the comparison of the binary points of the model as built with
// those of the working copy.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "unit_mip_presolve_work.h"

namespace mpretest {

inline bool holds(double act, char s, double b) {
  return s == 'L' ? act <= b + 1e-9 : s == 'G' ? act >= b - 1e-9 : std::fabs(act - b) <= 1e-9;
}

// Every binary point of the model as built is feasible exactly when it meets the
// working copy: its live rows (over the live columns) and the values of the columns
// that left.  Only fixings and row edits may have been made.
inline ::testing::AssertionResult same_points(const kxtest::DenseLp &lp, const Work &w) {
  const int n = static_cast<int>(lp.c.size());
  const MipPresolveCtx &c = w.ctx;
  for (int bits = 0; bits < (1 << n); ++bits) {
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = (bits >> j) & 1;
    bool orig = true;
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      orig = orig && holds(act, lp.types[i], lp.b[i]);
    }
    bool work = true;
    for (int j = 0; j < n; ++j)
      if (c.colCount[j] < 0) work = work && c.lb[j] == x[j] && c.ub[j] == x[j];
    for (int i = 0; i < c.m && work; ++i) {
      if (mpre_row_removed(&c, i)) continue;
      double act = 0.0;
      for (const MpreEntry &e : c.lp->rowMatrix[i])
        if (c.colCount[e.index] >= 0) act += e.value * x[e.index];
      const int s = c.lp->rowSense[i];
      work = holds(act, s == MPRE_SENSE_E ? 'E' : s == MPRE_SENSE_L ? 'L' : 'G', c.rhs[i]);
    }
    if (orig != work) return ::testing::AssertionFailure() << "point " << bits << ": loaded " << orig;
  }
  return ::testing::AssertionSuccess();
}

// The coefficients of row i on the first n columns of the working copy.
inline std::vector<double> row_of(const Work &w, int i, int n) {
  std::vector<double> row(static_cast<size_t>(n), 0.0);
  for (const MpreEntry &e : w.ctx.lp->rowMatrix[static_cast<size_t>(i)])
    if (e.index < n) row[static_cast<size_t>(e.index)] = e.value;
  return row;
}

// Set rows over n binaries, one per list of literal codes (j for x_j, -(j + 1) for
// 1 - x_j), of the given senses.
inline kxtest::DenseLp pair_rows(int n, const std::vector<std::vector<int>> &pairs, const char *types,
                          std::vector<double> cost = {}) {
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  for (const auto &p : pairs) {
    std::vector<double> row(n, 0.0);
    double rhs = 1.0;
    for (int code : p) {
      if (code >= 0) row[code] = 1.0;
      else row[-code - 1] = -1.0, rhs -= 1.0;
    }
    a.push_back(row);
    b.push_back(rhs);
  }
  if (cost.empty()) cost.assign(n, -1.0);
  return make(cost, a, b, types, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
}

}  // namespace mpretest
