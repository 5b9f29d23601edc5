// The embedded global solve of an auxiliary variable's range: minimise and maximise x_k
// subject to its defining row expr - x_k = 0 on a derived model, and narrow [L, U] to
// the optimal values found.
#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/lin_services.h"

namespace {

bool tolerated(int r) {
  switch (r) {
    case 0: case 2016: case 2017: case 2018: case 2019: case 2021: case 2037: case 2038:
    case 2039:
      return true;
    default:
      return false;
  }
}

// One phase: optimise x_k in the given sense over [lo, up]; *bound takes the optimum
// when the global status is 1 or 2.
int phase(KXmodel d, int k, int sense, double lo, double up, double *bound) {
  int rc = KXsetModelIntParameter(d, KX_IPARAM_OBJSENSE, sense);
  if (rc) return rc;
  KXfreeSolverMemory(d);
  rc = KXmodifyLowerBounds(d, 1, &k, &lo);
  rc = rc ? rc : KXmodifyUpperBounds(d, 1, &k, &up);
  if (rc) return rc;
  const int r = gopsub_kxsolvegop(d, nullptr, nullptr);
  if (!tolerated(r)) return r;
  double obj = 0.0;
  int status = 0;
  if (KXgetInfo(d, KX_IINFO_GOP_STATUS, &status) == 0 && (status == 1 || status == 2) &&
      KXgetInfo(d, KX_DINFO_GOP_OBJ, &obj) == 0)
    *bound = obj;
  return 0;
}

}  // namespace

int lin_solve_embedded_gop(KXmodel model, int k, double *lower, double *upper) {
  if (!model || !lower || !upper) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  if (!il || !il->pVars || !il->pRows || k < 0 || k >= model->nVars || k >= il->pVars->nCount) {
    *lower = *upper = 0.0;
    return KXERR_INTERNAL_ERROR;
  }
  double L = *lower == 0.0 ? -1e30 : *lower;
  double U = *upper == 0.0 ? 1e30 : *upper;
  CodeBlock *rows = il->pRows;
  const int cut = rows->nFuncs > 0 ? rows->paiEnd[rows->nFuncs - 1] : 0;
  rows->nCodeUsed = cut;
  // The scratch function x_k, expr - x_k after the last row.
  int rc = lin_emit(rows, EP_PUSH_VAR, k);
  rc = rc ? rc : lin_expand_temp_symbol(rows, rows, il->pNumbers, k, 0);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, k);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  KXmodel derived = nullptr;
  if (!rc && (L > -1e20 || U < 1e20)) rc = rlx_create_derived_model(&derived, model, -8);
  rows->nCodeUsed = cut;
  if (!rc && derived) {
    (void)KXsetModelIntParameter(derived, KX_IPARAM_GOP_BRANCH_LIMIT, 200);
    (void)KXsetModelIntParameter(derived, KX_IPARAM_GOP_SUBOUT_MODE, 0);
    (void)KXsetModelIntParameter(derived, KX_IPARAM_GOP_PRELEVEL, 926);
    (void)KXsetModelIntParameter(derived, KX_IPARAM_GOP_PRINTLEVEL, 0);
    (void)KXsetModelIntParameter(derived, KX_IPARAM_GOP_OPT_MODE, -1);
    if (L > -1e20) rc = phase(derived, k, KX_MIN, L, U, &L);
    if (!rc && U < 1e20) rc = phase(derived, k, KX_MAX, L, U, &U);
    if (!rc && L > U) rc = KXERR_INTERNAL_ERROR;
  }
  if (derived) {
    const int d = KXdeleteModel(&derived);
    if (d) rc = d;
  }
  *lower = L;
  *upper = U;
  return rc;
}
