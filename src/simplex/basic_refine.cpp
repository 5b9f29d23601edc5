// Refinement of the basic values of a finished run.  The values come from B^-1 (b - N x_N)
// with the factor as it stands; when the rows mix terms of 1e18 with terms of 1e5, the
// rounding of the large rows reaches values that only the small rows pin down, and the
// point can miss a small row by whole percents of its terms (174 x_5 off by 1661 in a row
// whose terms are 1.8e5) while every slack in the basis header looks exact.  A residual
// of each row, summed in extended precision, and one more solve with the same factor put
// such values back on their rows.  A step is kept only when it shrinks the worst relative
// residual, so a basis whose values already meet their rows is left as it is.
#include <cmath>
#include <new>
#include <vector>

#include "simplex/primal.h"
#include "simplex/scratch_solve.h"
#include "simplex/simplex.h"
#include "model/model.h"

namespace {

// Worst relative residual below which the values are left as they are: well above the
// rounding of a row (a few units in the last place of its terms) and well below any miss
// that matters.
constexpr double kRefineTrigger = 1e-9;
constexpr int kMaxRefineSteps = 3;

// Value of column j (of n + m) in the work's scaled terms, with basic values taken from
// xb.
double column_value(const SimplexWork *w, int j, const std::vector<double> &xb) {
  const int st = w->panStatus[j];
  if (st >= 0) {
    const double lo = w->padLower[j];
    return xb[st] + (w->nXBRelative && lo > -w->dInf ? lo : 0.0);
  }
  if (st == SPX_ATLO) return w->padLower[j];
  if (st == SPX_ATUP || st == SPX_FIXED) return w->padUpper[j];
  return 0.0;
}

// Residuals b - A x of the rows into res; returns the worst of |res_i| over the size of
// row i's terms (|b_i| + sum |a_ij x_j|), or infinity for a value that is not finite.
double residuals(const SimplexWork *w, const std::vector<double> &xb, std::vector<double> &res) {
  const int m = w->m, nm = w->n + w->m;
  std::vector<long double> acc(static_cast<size_t>(m), 0.0L);
  std::vector<double> size(static_cast<size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) {
    acc[i] = w->padRhs[i];
    size[i] = std::fabs(w->padRhs[i]);
  }
  for (int j = 0; j < nm; ++j) {
    const double x = column_value(w, j, xb);
    if (!std::isfinite(x)) return INFINITY;
    if (x == 0.0) continue;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
      const int i = w->paiColIndex[q];
      const double a = w->padColValue[q];
      acc[i] -= static_cast<long double>(a) * x;
      size[i] += std::fabs(a * x);
    }
  }
  double worst = 0.0;
  for (int i = 0; i < m; ++i) {
    res[i] = static_cast<double>(acc[i]);
    if (!std::isfinite(res[i]) || !std::isfinite(size[i])) return INFINITY;
    if (size[i] > 0.0) worst = std::fmax(worst, std::fabs(res[i]) / size[i]);
  }
  return worst;
}

bool refine(SimplexWork *w) {
  const int m = w->m;
  std::vector<double> xb(w->padXB, w->padXB + m), res(static_cast<size_t>(m), 0.0);
  double worst = residuals(w, xb, res);
  if (!(worst > kRefineTrigger) || !std::isfinite(worst)) return false;
  SpxScratchSolve solve;
  if (!solve.allocate(m)) return false;
  bool changed = false;
  std::vector<double> trial(static_cast<size_t>(m)), trialRes(static_cast<size_t>(m));
  for (int step = 0; step < kMaxRefineSteps && worst > kRefineTrigger; ++step) {
    for (int i = 0; i < m; ++i) solve.rhs[i] = res[i];
    if (solve.ftran(w) != 0) break;
    for (int p = 0; p < m; ++p) trial[p] = xb[p] + solve.out[p];
    const double next = residuals(w, trial, trialRes);
    if (!(next < 0.5 * worst)) break;
    xb.swap(trial);
    res.swap(trialRes);
    worst = next;
    changed = true;
  }
  if (!changed) return false;
  for (int p = 0; p < m; ++p) w->padXB[p] = xb[p];
  return true;
}

}  // namespace

bool spx_refine_basic_values(SimplexWork *w) {
  if (!w || !w->pLu || w->m <= 0 || !w->padXB || w->nStat != SPX_STAT_OPTIMAL) return false;
  // A host's own LP and the models of the global search (whose relaxation points become
  // cut points and whose objectives become box floors); the node solves of the branch and
  // bound and the other derived models take the values their runs leave as they stand.
  const KXmodel model = w->pModel;
  if (!model || (model->nDeriveDepth != 0 && !model->gop_top_model) ||
      (model->pLpOptions && model->pLpOptions->nBnbMode != 0))
    return false;
  try {
    if (!refine(w)) return false;
  } catch (const std::bad_alloc &) {
    return false;  // no room for the refinement: the values stay as they were
  }
  w->dObjValue = w->nSense * spx_primal_objective(w);
  return true;
}
