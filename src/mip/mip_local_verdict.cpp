// The local solver's "locally infeasible" proves nothing about the root or node it
// closed unless the relaxation is convex; the MIP driver reports such a run's verdicts
// as local ones.
#include "mip/mip_local_verdict.h"

#include "env/options/mip_options.h"
#include "model/solution.h"

bool mip_local_verdict(const BnbContext *ctx, KXmodel current, KXmodel model, MipSolution *ws) {
  if (!ctx->local_infeasible_closed) return false;
  const BbLpData &lp = ctx->lpdata;
  if (ws->nNonConvexRoot || (lp.nQuadTerms != 0 && !lp.convex)) {
    ws->nLocalOpt = 1;
    return false;
  }
  if (!lp.nonlinearMarked || lp.nQuadTerms != 0 || lp.convex) return false;
  // The nonlinear loaders never declare a model convex, and loading the reduced model's
  // functions takes back the caller's declaration (KX_IPARAM_NLP_CONVEX): the caller's
  // model tells then.
  return !(current != model && model->pMipOptions && model->pMipOptions->nNlpConvex != 0);
}
