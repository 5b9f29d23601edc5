// Rays of unboundedness found again without the columns that break a row (see
// ray_resolve.h).  The direction is an LP over the recession cone of the model, solved
// by the simplex; the rows it breaks are measured in long double, termwise.
#include "platform/msk/ray_resolve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <ClpSimplex.hpp>
#include <CoinFinite.hpp>

#include "platform/msk/bound_sides.h"
#include "platform/msk/clp_hold.h"
#include "platform/msk/crossover_checks.h"

namespace ipm {

namespace {

constexpr int kRounds = 3;
// A row missed by more than this share of the terms the direction puts in it is missed
// by no cancellation (the certificate check counts rows so as well).
constexpr long double kBroken = 0.5L;

// Rows of the model that x misses by more than kBroken of their terms once its
// components against a column bound are taken out; the columns with a term there are
// marked in cut.  Returns how many rows.
int broken_rows(const Problem &p, const std::vector<char> &clo, const std::vector<char> &cup,
                const std::vector<char> &rlo, const std::vector<char> &rup,
                const std::vector<double> &x, std::vector<char> &cut) {
  const int n = p.n, m = p.m;
  std::vector<long double> act(static_cast<size_t>(m), 0.0L), terms(act);
  auto clean = [&](int j) {
    const double v = x[j];
    return (clo[j] && v < 0.0) || (cup[j] && v > 0.0) ? 0.0 : v;
  };
  for (int j = 0; j < n; ++j)
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const long double t = static_cast<long double>(p.a.value[k]) * clean(j);
      act[p.a.rowIndex[k]] += t;
      terms[p.a.rowIndex[k]] += std::fabs(t);
    }
  std::vector<char> broken(static_cast<size_t>(m), 0);
  int count = 0;
  for (int i = 0; i < m; ++i) {
    long double miss = 0.0L;
    if (act[i] > 0.0L && rup[i]) miss = act[i];
    if (act[i] < 0.0L && rlo[i]) miss = -act[i];
    if (miss > kBroken * terms[i]) broken[i] = 1, ++count;
  }
  for (int j = 0; j < n; ++j)
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      if (broken[p.a.rowIndex[k]] && clean(j) != 0.0) cut[j] = 1;
  return count;
}

}  // namespace

int recession_ray_without_breaks(const Problem &p, std::vector<double> &x, bool *found) {
  *found = false;
  try {
    const int n = p.n, m = p.m;
    if (p.a.colStart.size() != static_cast<size_t>(n) + 1 || x.size() != static_cast<size_t>(n))
      return 0;
    const BoundSides sides = bound_sides_of(p);
    const std::vector<char> &rlo = sides.rowLo, &rup = sides.rowUp, &clo = sides.colLo, &cup = sides.colUp;
    std::vector<char> cut(n, 0);
    std::vector<double> d(x);
    if (broken_rows(p, clo, cup, rlo, rup, d, cut) == 0) return 0;
    std::vector<double> dl(n), du(n), el(m), eu(m);
    for (int i = 0; i < m; ++i) {
      el[i] = rlo[i] ? 0.0 : -COIN_DBL_MAX;
      eu[i] = rup[i] ? 0.0 : COIN_DBL_MAX;
    }
    std::vector<int> dummyI(1, 0);
    std::vector<double> dummyV(1, 0.0);
    for (int round = 0; round < kRounds; ++round) {
      for (int j = 0; j < n; ++j) {
        dl[j] = clo[j] || cut[j] ? 0.0 : -1.0;
        du[j] = cup[j] || cut[j] ? 0.0 : 1.0;
      }
      ClpHold held;
      held.reset(new ClpSimplex);
      ClpSimplex &dir = *held;
      dir.setLogLevel(0);
      dir.loadProblem(n, m, p.a.colStart.data(),
                      p.a.rowIndex.empty() ? dummyI.data() : p.a.rowIndex.data(),
                      p.a.value.empty() ? dummyV.data() : p.a.value.data(), dl.data(), du.data(),
                      p.c.data(), el.data(), eu.data());
      dir.setPrimalTolerance(kCrossoverTol);
      dir.setDualTolerance(kCrossoverTol);
      dir.dual();
      if (dir.status() != 0) dir.primal(0);
      if (dir.status() != 0) return 0;
      const double *s = dir.primalColumnSolution();
      long double cost = 0.0L, terms = 0.0L;
      for (int j = 0; j < n; ++j) {
        d[j] = std::min(du[j], std::max(dl[j], s[j]));
        cost += static_cast<long double>(p.c[j]) * d[j];
        terms += std::fabs(static_cast<long double>(p.c[j]) * d[j]);
      }
      if (!(cost < -static_cast<long double>(kRayGain) * terms)) return 0;
      if (broken_rows(p, clo, cup, rlo, rup, d, cut) == 0) {
        x = std::move(d);
        *found = true;
        return 0;
      }
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
