// Duals and reduced costs from scratch after a fresh factor of the dual
// simplex.  A factor made to confirm a conclusion (request 4: optimum, 5:
// infeasibility) ends the perturbation first, so that the confirming pass runs
// on the true costs.
#include <cmath>
#include <cstring>

#include "simplex/dual_internal.h"

void spx_final_check(SimplexWork *w) {
  const int n = w->n, m = w->m, nm = n + m;
  if (w->nWfact == 4 || w->nWfact == 5) {
    if (w->nTrace != 0) {
      dual_print(w->nWfact == 4 ? "\nFinal optimality check: iter=%g, "
                                  "wfact=%d, stat=%d, npinf=%d."
                                : "\nFinal infeasibility check: iter=%g, "
                                  "wfact=%d, stat=%d, npinf=%d.",
                 w->dPivots, w->nWfact, w->nStat, w->nPinfCount);
      if (w->nPert) dual_print(" (Ending perturbation)");
    }
    w->nPert = 0;
  }
  const bool pert = w->nPert != 0;
  double *amount = w->padPertAmount;

  // Basic costs, dense by basis position.
  double *b = w->vecWork.values;
  for (int i = 0; i < m; ++i) {
    const int h = w->paiHead[i];
    b[i] = w->padCost[h] + (pert ? amount[h] : 0.0);
  }
  w->vecWork.count = -1;
  SpxVector &y = w->vecRow3;
  spx_btran(w, &w->vecWork, &y);
  w->vecWork.count = 0;

  double *d = w->padDj;
  if (pert) {
    for (int j = 0; j < nm; ++j) d[j] = w->padCost[j] + amount[j];
  } else {
    std::memcpy(d, w->padCost, sizeof(double) * static_cast<std::size_t>(nm));
    std::memset(amount, 0, sizeof(double) * static_cast<std::size_t>(nm));
  }

  const double tol = w->dAijZeroTol;
  double sum = 0.0;
  auto subtract_row = [&](int i, double yi) {
    const int beg = w->paiRowStart[i], end = beg + w->panRowCount[i];
    for (int p = beg; p < end; ++p) d[w->paiRowIndex[p]] -= w->padRowValue[p] * yi;
  };
  if (y.count < 0) {
    for (int i = 0; i < m; ++i) {
      const double yi = y.values[i];
      if (std::fabs(yi) > tol) subtract_row(i, yi);
      sum += yi * yi;
    }
  } else {
    for (int k = 0; k < y.count; ++k) {
      const double yi = y.values[k];
      subtract_row(y.indices[k], yi);
      sum += yi * yi;
    }
  }
  w->dNdual = std::sqrt(sum);
}
