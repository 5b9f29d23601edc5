// Checks of the set-row reductions on hand-built working copies: set rows written by
// their literals, and the comparison of the binary points of the model as built with
// those of the working copy.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "unit_mip_presolve_work.h"

namespace mpretest {

inline bool holds(double act, char s, double b) {
  return s == 'N' || (s == 'L' ? act <= b + 1e-9 : s == 'G' ? act >= b - 1e-9 : std::fabs(act - b) <= 1e-9);
}

// The live rows of the working copy hold at x (over its live columns).
inline bool working_rows_hold(const MipPresolveCtx &c, const std::vector<double> &x) {
  for (int i = 0; i < c.m; ++i) {
    if (mpre_row_removed(&c, i)) continue;
    double act = 0.0;
    for (const MpreEntry &e : c.lp->rowMatrix[i])
      if (c.colCount[e.index] >= 0) act += e.value * x[e.index];
    const int s = c.lp->rowSense[i];
    if (!holds(act, s == MPRE_SENSE_E ? 'E' : s == MPRE_SENSE_L ? 'L' : 'G', c.rhs[i])) return false;
  }
  return true;
}

// Every binary point of the model as built is feasible exactly when it meets the
// working copy: its live rows (over the live columns) and the values of the columns
// that left.  Only fixings and row edits may have been made.  admit (may be empty)
// limits the comparison to the points it accepts.
inline ::testing::AssertionResult same_points(const kxtest::DenseLp &lp, const Work &w,
                                              const std::function<bool(const std::vector<double> &)> &admit = {}) {
  const int n = static_cast<int>(lp.c.size());
  const MipPresolveCtx &c = w.ctx;
  for (int bits = 0; bits < (1 << n); ++bits) {
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = (bits >> j) & 1;
    if (admit && !admit(x)) continue;
    bool orig = true;
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      orig = orig && holds(act, lp.types[i], lp.b[i]);
    }
    bool work = true;
    for (int j = 0; j < n; ++j)
      if (c.colCount[j] < 0) work = work && c.lb[j] == x[j] && c.ub[j] == x[j];
    work = work && working_rows_hold(c, x);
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

// Both copies hold the same entries, each vector in index order.
inline ::testing::AssertionResult copies_agree(const Work &w) {
  const BbLpData *lp = w.ctx.lp;
  size_t rowEntries = 0, colEntries = 0;
  for (int i = 0; i < w.ctx.m; ++i) {
    const auto &row = lp->rowMatrix[static_cast<size_t>(i)];
    rowEntries += row.size();
    for (size_t p = 0; p < row.size(); ++p) {
      if (p > 0 && row[p - 1].index >= row[p].index) return ::testing::AssertionFailure() << "row " << i << " order";
      bool found = false;
      for (const MpreEntry &e : lp->colMatrix[static_cast<size_t>(row[p].index)])
        found = found || (e.index == i && e.value == row[p].value);
      if (!found) return ::testing::AssertionFailure() << "row " << i << " column " << row[p].index;
    }
  }
  for (int j = 0; j < w.ctx.n; ++j) {
    const auto &col = lp->colMatrix[static_cast<size_t>(j)];
    colEntries += col.size();
    for (size_t p = 1; p < col.size(); ++p)
      if (col[p - 1].index >= col[p].index) return ::testing::AssertionFailure() << "column " << j << " order";
  }
  if (rowEntries != colEntries) return ::testing::AssertionFailure() << rowEntries << " vs " << colEntries;
  return ::testing::AssertionSuccess();
}

// Marks -(p + 1) for the live columns of row r.
inline std::vector<int> marks_of(const Work &w, int r) {
  std::vector<int> marks(static_cast<size_t>(w.ctx.n), 0);
  const auto &row = w.ctx.lp->rowMatrix[static_cast<size_t>(r)];
  for (size_t p = 0; p < row.size(); ++p) marks[static_cast<size_t>(row[p].index)] = -static_cast<int>(p + 1);
  return marks;
}

inline kxtest::DenseLp with_rows(kxtest::DenseLp lp, const std::vector<std::vector<double>> &rows,
                          const std::vector<double> &rhs, const char *types) {
  for (size_t i = 0; i < rows.size(); ++i) {
    lp.a.push_back(rows[i]);
    lp.b.push_back(rhs[i]);
    lp.types += types[i];
  }
  return lp;
}

// Three to seven random set rows over n binaries of two to five literals, each a
// complement with probability 1 / negEvery, a quarter of them equalities.
inline void random_set_rows(std::mt19937 *rng, int n, unsigned negEvery, std::vector<std::vector<int>> *sets,
                            std::string *types) {
  const int rows = 3 + static_cast<int>((*rng)() % 5);
  for (int i = 0; i < rows; ++i) {
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    std::shuffle(cols.begin(), cols.end(), *rng);
    const int len = 2 + static_cast<int>((*rng)() % 4);
    std::vector<int> row;
    for (int p = 0; p < len; ++p) row.push_back((*rng)() % negEvery == 0 ? -cols[p] - 1 : cols[p]);
    sets->push_back(row);
    *types += (*rng)() % 4 == 0 ? 'E' : 'L';
  }
}

// u and v are adjacent literals of the conflict graph.
inline bool has_edge(const ConflictGraph *g, int u, int v) {
  std::vector<int> list(static_cast<size_t>(2 * g->n) + 1);
  int count = 0;
  cgraph_neighbours(g, u, &count, list.data());
  return std::find(list.begin(), list.begin() + count, v) != list.begin() + count;
}

// Adds to the working copy's conflict graph about half of the literal pairs (j for
// x_j = 1, j + n for x_j = 0) that no feasible binary point of lp has both true.
inline void add_valid_edges(const kxtest::DenseLp &lp, Work *w, std::mt19937 *rng) {
  const int n = static_cast<int>(lp.c.size());
  std::vector<std::vector<char>> both(2 * n, std::vector<char>(2 * n, 0));
  for (int bits = 0; bits < (1 << n); ++bits) {
    bool ok = true;
    for (size_t i = 0; i < lp.a.size() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * ((bits >> j) & 1);
      ok = holds(act, lp.types[i], lp.b[i]);
    }
    if (!ok) continue;
    for (int u = 0; u < 2 * n; ++u)
      for (int v = 0; v < 2 * n; ++v)
        if ((((bits >> (u % n)) & 1) == (u < n)) && (((bits >> (v % n)) & 1) == (v < n))) both[u][v] = 1;
  }
  for (int u = 0; u < 2 * n; ++u)
    for (int v = u + 1; v < 2 * n; ++v)
      if (v != u + n && !both[u][v] && (*rng)() % 2) cgraph_add_edge(w->ctx.conflicts, u, v, 1, 0);
}

}  // namespace mpretest
