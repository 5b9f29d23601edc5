// Completion of a ray of unboundedness.  A direction x proves an LP unbounded beside a
// feasible point when it lowers the objective (c'x < 0), moves no column against a
// finite bound and no row against one: a_i x <= 0 beside an upper bound, >= 0 beside a
// lower one.  The simplex's rays often leave a row missed by the whole of its terms at
// the level of rounding: a column through an entry of 1.3e-10 moves the row by 1.3e-10
// where the other columns' share, which would cancel it, was rounded away.  Such a miss
// is no proof, but another column of the row can often cancel it at a cost to c'x of
// the same size.  Sums in long double.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/msk/bound_sides.h"
#include "platform/msk/ray_complete.h"

namespace ipm {

namespace {

constexpr long double kRounding = 1e-12L;  // a row's miss below this share of its terms
constexpr int kMovesPerRow = 4;
constexpr int kPasses = 4;  // sweeps over the rows, each cancelling the misses left
// A move of one component, relative to the ray's largest one, past which it changes
// the ray rather than its rounding.
constexpr long double kSmallMove = 1e-6L;

// What of a row's (or column's) change v its bounds forbid.
long double miss(bool lo, bool up, long double v) {
  if (v > 0.0L && up) return v;
  if (v < 0.0L && lo) return v;
  return 0.0L;
}

}  // namespace

bool complete_recession_ray(const Problem &p, std::vector<double> &x) {
  if (p.a.colStart.empty() || x.size() != static_cast<size_t>(p.n)) return false;
  const int n = p.n, m = p.m;
  const BoundSides sides = bound_sides_of(p);
  const std::vector<char> &rlo = sides.rowLo, &rup = sides.rowUp, &clo = sides.colLo, &cup = sides.colUp;
  bool moved = false;
  for (int j = 0; j < n; ++j)
    if (miss(clo[j], cup[j], x[j]) != 0.0L) x[j] = 0.0, moved = true;  // against a bound
  std::vector<long double> act(static_cast<size_t>(m), 0.0L), terms(act);
  auto measure = [&]() {
    std::fill(act.begin(), act.end(), 0.0L);
    std::fill(terms.begin(), terms.end(), 0.0L);
    for (int j = 0; j < n; ++j)
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
        const long double t = static_cast<long double>(p.a.value[k]) * x[j];
        act[p.a.rowIndex[k]] += t;
        terms[p.a.rowIndex[k]] += std::fabs(t);
      }
  };
  auto row_miss = [&](int i, long double a) { return std::fabs(miss(rlo[i], rup[i], a)); };
  auto needs = [&](int i) { return row_miss(i, act[i]) > kRounding * terms[i]; };
  // The model's entries by row.
  std::vector<int> rowStart(static_cast<size_t>(m) + 1, 0), rowCol;
  std::vector<double> rowVal;
  for (int k = 0; k < p.a.colStart[n]; ++k) ++rowStart[p.a.rowIndex[k] + 1];
  for (int i = 0; i < m; ++i) rowStart[i + 1] += rowStart[i];
  rowCol.resize(rowStart[m]), rowVal.resize(rowStart[m]);
  {
    std::vector<int> at(rowStart.begin(), rowStart.end() - 1);
    for (int j = 0; j < n; ++j)
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
        const int i = p.a.rowIndex[k];
        rowCol[at[i]] = j, rowVal[at[i]++] = p.a.value[k];
      }
  }
  measure();
  long double cx = 0.0L;
  for (int j = 0; j < n; ++j) cx += static_cast<long double>(p.c[j]) * x[j];
  long double norm = 0.0L;  // the ray's largest component as given
  for (int j = 0; j < n; ++j) norm = std::max(norm, static_cast<long double>(std::fabs(x[j])));
  int budget = 0;
  for (int i = 0; i < m; ++i) budget += needs(i) ? kMovesPerRow : 0;
  if (budget == 0) return moved && cx < 0.0L;
  for (int pass = 0; pass < kPasses && budget > 0; ++pass)
    for (int i = 0; i < m && budget > 0; ++i) {
      if (!needs(i)) continue;
      const long double w = miss(rlo[i], rup[i], act[i]);
      int best = -1, bestWorse = 0;
      bool bestLarge = false;
      long double bestDelta = 0.0L, bestCx = 0.0L;
      for (int r = rowStart[i]; r < rowStart[i + 1]; ++r) {
        const int j = rowCol[r];
        const long double delta = -w / rowVal[r];
        const long double xj = x[j] + delta;
        if (miss(clo[j], cup[j], xj) != 0.0L) continue;
        const long double ncx = cx + static_cast<long double>(p.c[j]) * delta;
        if (!(ncx < 0.0L)) continue;
        // Rows the move leaves a larger miss: fewest first (they are cancelled in turn).
        int worse = 0;
        for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
          const int o = p.a.rowIndex[k];
          if (o == i) continue;
          const long double now = row_miss(o, act[o] + p.a.value[k] * delta);
          if (now > row_miss(o, act[o]) && now > kRounding * terms[o]) ++worse;
        }
        // Of as many, a move at the level of rounding first: a column through an entry
        // of 1.9e-10 cancels a miss of 3e-13 only by a move the size of its own
        // component, which undoes the ray (the next row's miss then takes what is left).
        // A move that takes back half of a component or more undoes it as well, however
        // small (5e-11 of a column whose share of another row holds the ray).
        const bool large = std::fabs(delta) > kSmallMove * norm ||
                           (x[j] != 0.0 && std::fabs(delta) > 0.5L * std::fabs(x[j]));
        if (best < 0 || worse < bestWorse ||
            (worse == bestWorse && (large < bestLarge || (large == bestLarge && ncx < bestCx))))
          best = j, bestDelta = delta, bestCx = ncx, bestWorse = worse, bestLarge = large;
      }
      if (best < 0) return false;  // no column cancels it
      x[best] = static_cast<double>(x[best] + bestDelta);
      cx = bestCx;
      moved = true;
      --budget;
      measure();
    }
  for (int i = 0; i < m; ++i)
    if (needs(i)) return false;
  return moved && cx < 0.0L;
}

}  // namespace ipm
