// The local solver's "locally infeasible" proves nothing about the root or node it
// closed unless the relaxation is convex; the MIP driver reports such a run's verdicts
// as local ones.
#include "mip/mip_local_verdict.h"

#include "env/options/mip_options.h"
#include "model/solution.h"

bool mip_local_verdict(const BnbContext *ctx, KXmodel current, KXmodel model, MipSolution *ws) {
  const BbLpData &lp = ctx->lpdata;
  // Quadratic rows or objective known not to be convex: every relaxation the local
  // solver answered (a locally optimal point, or a node it closed as locally
  // infeasible) may have missed better points, so the run's result is a local one.
  // A run that never took such an answer (the relaxations were all solved by a method
  // that proves its answer) keeps its proven verdict.
  if (ws->nNonConvexRoot || (lp.nQuadTerms != 0 && !lp.convex)) {
    if (ctx->local_answer_taken || ctx->local_infeasible_closed) {
      ws->nLocalOpt = 1;
      // The largest primal-dual gap of the accepted local answers, when the run
      // could read one; 1e30 (no figure) otherwise.
      ws->dRelaxBound = ctx->local_answer_taken && ws->nUnproven ? ws->dUnprovenGap : 1e30;
    }
    return false;
  }
  if (!ctx->local_infeasible_closed) return false;
  // Over convex quadratic rows the local solver's "locally infeasible" comes from its own
  // measure of the rows at a point it could not improve, so a run that ends without a
  // point has not proven that none exists.
  if (lp.nQuadTerms != 0) return true;
  if (!lp.nonlinearMarked || lp.convex) return false;
  // The nonlinear loaders never declare a model convex, and loading the reduced model's
  // functions takes back the caller's declaration (KX_IPARAM_NLP_CONVEX): the caller's
  // model tells then.
  return !(current != model && model->pMipOptions && model->pMipOptions->nNlpConvex != 0);
}
