// The last look of the primal method before an optimal verdict on costs edited since the
// work was set up.  The cost scale is chosen at set-up from the costs of that time, and
// an edit of the costs on the kept work is scaled by it: when the edits remove the
// largest costs, the scaled costs that remain can lie close to the optimality tolerance
// itself.  The run's optimality test weighs scaled reduced costs, and beside a column
// scale of 16 and a cost scale of 1/256 that the costs before the edits gave, a reduced
// cost of 1e-6 in the model's units (ten times the tolerance) passes as 6.25e-8 and
// leaves 0.004 of an optimum of 0 on the table.  Here every nonbasic column is judged
// in the model's units as well, and the run's tolerance drops below the largest scaled
// reduced cost that misses there, so that the column can enter.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/model.h"
#include "simplex/primal.h"

namespace {

// Admissions one primal run may make.  Each lowers the run's tolerance below every
// reduced cost it admits, so that a few admit the steps that follow the first one.
constexpr int kMaxEditedCostAdmits = 4;

// A reduced cost below this share of the terms it is summed from is rounding.
constexpr double kRoundingShare = 1e-12;

// Factor from a reduced cost of the work to the model's units: a structural column's
// is divided by its column scale and the cost scale, a logical one's (the dual of its
// row) multiplied by its row scale and divided by the cost scale.
double model_units(const SimplexWork *w, int j) {
  double f = w->dCostScale > 0.0 ? 1.0 / w->dCostScale : 1.0;
  if (j < w->n) {
    if (w->padColScale && w->padColScale[j] > 0.0) f /= w->padColScale[j];
  } else if (w->padRowScale) {
    f *= w->padRowScale[j - w->n];
  }
  return f;
}

// Whether nonbasic column j with status st and reduced cost d improves the objective
// when it leaves its bound.
bool improving(int st, double d) {
  if (st == SPX_ATLO) return d < 0.0;
  if (st == SPX_ATUP) return d > 0.0;
  if (st == SPX_FREE) return d != 0.0;
  return false;
}

}  // namespace

bool spx_primal_admit_edited_costs(SimplexWork *w) {
  if (!w || w->nCostsEdited == 0 || w->m <= 0 || w->nPinfCount != 0 || !w->padY) return false;
  if (w->nEditedCostAdmits >= kMaxEditedCostAdmits) return false;
  const LpOptions *lp = w->pModel ? w->pModel->pLpOptions : nullptr;
  const double modelTol = lp && lp->dOptTol > 0.0 ? lp->dOptTol : w->dOptTol;
  const double tol = w->dOptTol;
  const int nm = w->n + w->m;
  double best = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (st != SPX_ATLO && st != SPX_ATUP && st != SPX_FREE) continue;
    if (w->padLower[j] == w->padUpper[j]) continue;
    const double d = spx_primal_reduced_cost(w, j), a = std::fabs(d);
    if (!improving(st, d) || a >= tol || a <= best) continue;
    if (!(a * model_units(w, j) > modelTol)) continue;
    double size = j < w->n ? std::fabs(w->padCost[j]) : 0.0;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      size += std::fabs(w->padColValue[q] * w->padY[w->paiColIndex[q]]);
    if (a <= kRoundingShare * size) continue;
    best = a;
  }
  if (best == 0.0) return false;
  ++w->nEditedCostAdmits;
  w->dOptTol = 0.5 * best;
  if (w->nTrace >= 1) {
    std::printf("\nReduced cost %e misses the tolerance in the model's units: tolerance %e",
                best, w->dOptTol);
    std::fflush(stdout);
  }
  return true;
}
