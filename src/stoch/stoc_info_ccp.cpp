// Chance-constraint information of the solved chance-constrained equivalent: the value
// of a chance constraint's indicator in a scenario (1253), and in how many scenarios
// that indicator is at 1 (2311).  An indicator at 1 switches the rows of its
// realization off by the big M: it marks the scenarios in which the constraint is
// relaxed, not those in which it holds.
#include <cmath>
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

// The indicator of chance constraint j in scenario i; 1.0 as well when the equivalent
// was found infeasible.
int indicator_in_scenario(StocData *s, int i, int j, double *out) {
  KXmodel cc = s->tree.deteqc_model;
  int status = 0, S = 0, K = 0;
  int rc = cc ? KXgetInfo(cc, KX_IINFO_MIP_STATUS, &status) : KXERR_INFORMATION_NOT_AVAILABLE;
  if (!rc) rc = sp_get_info(s, 2220, -1, &S);
  if (!rc) rc = sp_get_info(s, 2299, -1, &K);
  if (rc) return rc;
  if (i < 0 || i >= S || j < 0 || j >= K) return KXERR_INDEX_OUT_OF_RANGE;
  *out = 1.0;
  if (status < 1 || status > 9) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (status == 3 || status == 9) return 0;
  if (!(status == 1 || status == 2 || status == 5)) return KXERR_INFORMATION_NOT_AVAILABLE;
  // The indicator of the realization that scenario i meets, recorded by the build.
  const ChanceConstraint &c = s->chance.items[j];
  if (!c.scen_col || i >= c.nscen) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int col = c.scen_col[i];
  const int total = cc->nVars;
  if (col < 0 || col >= total) return KXERR_INTERNAL_ERROR;
  std::vector<double> x(static_cast<size_t>(total));
  rc = KXgetMIPPrimalSolution(cc, x.data());
  if (rc) return rc;
  *out = x[col];
  return 0;
}

}  // namespace

int sp_ccp_info(StocData *s, int code, int i, int j, void *result) {
  if (!s) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (code == 1253) return indicator_in_scenario(s, i, j, static_cast<double *>(result));
  if (code != 2311) return KXERR_INFORMATION_NOT_AVAILABLE;
  int S = 0;
  int rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  double tol = 1e-6;
  KXgetModelDouParameter(s->model, KX_DPARAM_MIP_INTTOL, &tol);
  // The scenarios whose indicator is at 1 within the integer tolerance: those in which
  // the constraint's rows are relaxed.
  int count = 0;
  for (int q = 0; q < S; ++q) {
    double v = 0.0;
    rc = indicator_in_scenario(s, q, j, &v);
    if (rc) return rc;
    if (std::fabs(v - 1.0) <= tol) ++count;
  }
  *static_cast<int *>(result) = count;
  return 0;
}

KXAPI int KXgetStocCCPInfo(KXmodel pModel, int nQuery, int jScenario, int iChance, void *pvResult) {
  return run_guarded([&] {
    if (!pModel || !pvResult) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) {
      const int rc = sp_stoc_create(pModel);
      if (rc) return rc;
    }
    StocData *s = pModel->pStocData;
    return sp_ccp_info(s->sampled ? s->sampled : s, nQuery, jScenario, iChance, pvResult);
  });
}
