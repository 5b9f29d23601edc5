// An equality row of a conic problem that repeats another up to a factor (a model that
// states a balance twice, or once scaled) leaves the rows of the equality block
// dependent.  The linear road takes such rows out in presolve; conic problems come to
// the barrier as given, and there the dependent block can throw the iterations off
// the path after they were close to it: they then end near optimal, a few parts in
// 1e6 away.  The repeated row says nothing the first one does not, so a solve without
// it (the row left free, its dual 0) is a solve of the same problem.
#include "platform/msk/engine/repeated_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/far_bounds.h"

namespace ipm {

namespace {

// Two values agree when they differ by less than this share of their size.
constexpr double kSame = 1e-12;

bool same(double a, double b) { return std::fabs(a - b) <= kSame * std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

bool free_repeated_equalities(const Problem &prob, Problem &reduced) {
  const int m = prob.m, n = prob.n;
  if (m < 2 || prob.rowType.size() != static_cast<size_t>(m) ||
      prob.a.colStart.size() != static_cast<size_t>(n) + 1)
    return false;
  std::vector<char> quadratic(static_cast<size_t>(m), 0);
  for (const QuadRow &q : prob.qrows)
    if (q.row >= 0 && q.row < m) quadratic[q.row] = 1;
  // The entries of the linear equality rows, in column order.
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<size_t>(m));
  for (int j = 0; j < n; ++j)
    for (int k = prob.a.colStart[j]; k < prob.a.colStart[j + 1]; ++k) {
      const int i = prob.a.rowIndex[k];
      if (prob.a.value[k] != 0.0 && prob.rowType[i] == kFixed && !quadratic[i])
        rows[i].push_back({j, prob.a.value[k]});
    }
  // A repeat has the pattern of columns of an earlier row, each entry the same multiple.
  std::map<std::vector<int>, std::vector<int>> byPattern;
  std::vector<char> repeated(static_cast<size_t>(m), 0);
  bool any = false;
  for (int i = 0; i < m; ++i) {
    if (rows[i].empty()) continue;
    std::vector<int> pattern;
    for (const auto &e : rows[i]) pattern.push_back(e.first);
    std::vector<int> &earlier = byPattern[pattern];
    for (int r : earlier) {
      const double f = rows[i][0].second / rows[r][0].second;
      bool match = same(prob.blc[i], f * prob.blc[r]);
      for (size_t q = 1; q < rows[i].size() && match; ++q)
        match = same(rows[i][q].second, f * rows[r][q].second);
      if (match) {
        repeated[i] = 1;
        any = true;
        break;
      }
    }
    if (!repeated[i]) earlier.push_back(i);
  }
  if (!any) return false;
  reduced = prob;
  for (int i = 0; i < m; ++i)
    if (repeated[i]) reduced.rowType[i] = kFree;
  return true;
}

int retry_without_repeated_rows(const Problem &prob, const Options &opt, double t0, Result &res) {
  try {
    Problem reduced;
    if (!free_repeated_equalities(prob, reduced)) return 0;
    if (opt.log && opt.verbosity >= 1)
      opt.log("Barrier: no optimum; solving again without the repeated equality rows.", opt.logUser);
    Result again;
    bool verdict = false;
    if (int rc = solve_reformed(reduced, opt, t0, again, &verdict)) return rc;
    if (!verdict) return 0;
    again.iterations += res.iterations;
    again.time = now_seconds() - t0;
    res = std::move(again);
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
