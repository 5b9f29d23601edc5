// KXcheckConvexity: linear and conic models are convex without a check; quadratic
// models go to the interior-point bridge in its check-only mode.
#include "driver/ipm/bridge.h"
#include "driver/optimize.h"
#include "driver/ipm/qc_compact.h"
#include "model/model.h"
#include "env/options/nlp_options.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "runtime/guard.h"

// Tells whether a model is convex: empty, linear, conic and solve-as-LP models pass at once,
// general nonlinear ones are refused, and quadratic ones go to the bridge.
static int check_convexity(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    if (const int e = opt_begin_solve_call(m)) return e;
    const bool quad = m->nQCnnz > 0, cones = m->nConennz > 0;
    const bool nonlin = m->nNLPnnz + m->nNLPobj > 0;
    const bool asLp = m->pNlpOptions && m->pNlpOptions->nSolveAsLp;
    int r = 0;
    if (m->nVars == 0 || asLp || (!quad && !cones && !nonlin)) {
      r = 0;
    } else if (nonlin) {
      r = KXERR_FEATURE_NOT_YET_SUPPORTED;
    } else if (cones) {
      r = 0;
    } else {
      // Pending quadratic terms are compacted before the bridge reads them.
      if (m->nQCCompactPending) opt_compact_qc_terms(m);
      LpOptions *lp = m->pLpOptions;
      // The option is borrowed: -1 asks the bridge for the check alone, and the user's value is
      // put back afterwards.
      const int kept = lp->nIpmCheckConvexity;
      lp->nIpmCheckConvexity = -1;
      r = opt_mosek_optimize(m, lp->nPrintLevel, lp->nPreLevel);
      lp->nIpmCheckConvexity = kept;
    }
    // An interrupt may come with r = 0, so it is tested first; otherwise a stopped check would
    // pass for convex.
    if (m->nLastError == KXERR_USER_INTERRUPT) return KXERR_USER_INTERRUPT;
    if (r == 0) return 0;
    m->nLastError = r;
    return r;
  } catch (...) {
    m->nLastError = KXERR_NOT_ENOUGH_MEMORY;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXcheckConvexity(KXmodel m) {
  return run_model_change(m, [&] { return check_convexity(m); });
}
