// The root rounding step of the MIP driver: the root relaxation is solved once more and
// classified; a closed root or an integral improving root point settles the search at
// once, a fractional point goes to the rounding heuristic, and the branching scores
// are refreshed.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

int bnb_root_rounding(BnbContext *ctx, int *err, char *message) {
  *err = 0;
  const double s = ctx->lpdata.objSign;
  const bool sub = ctx->is_submip != 0;
  // 2. The relaxation, against the current tree's bound when there are trees.
  double ref = ctx->best_bound;
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->tree_bound) ref = ctx->tree_bound[ctx->cur_tree];
  int status = 0, violated = 0;
  bnb_solve_relaxation(ctx, &status, ctx->has_time_limit ? ctx->time_limit : -1.0, -1,
                       sub ? 4 : 2, ctx->fwork, 0, &violated, 1, ref, 1, sub ? 3 : 4);
  // 3. The root status handler.
  const int h = mip_root_status(ctx, status, 0, err, message);
  if (h == -2) return 1;
  if (h == -1) {
    // A relaxation refused as not convex proves nothing about the root: the state the
    // handler set stands, so that the run ends with that error and not as infeasible.
    if (*err == 0 && status != RELAX_NOT_CONVEX) {
      if (ctx->bnb_status == 3)
        (void)mip_set_best_bound(ctx, s * ctx->incumbent_obj, nullptr, 0, -1.0, 0, 0, -1);
      else if (ctx->use_cutoff > 0)
        (void)mip_set_best_bound(ctx, std::max(ctx->best_bound, s * ctx->cutoff_value), nullptr, 0, -1.0, 0, 0, -1);
      ctx->run_state = 0;
    }
    return 1;
  }
  // 4. Only a trusted optimum is rounded and scored.
  if (*err != 0 || (status != RELAX_OPTIMAL && status != RELAX_BASIC_OPTIMAL)) return 0;
  // 5. Integral root point, or rounding of a fractional one.
  const double *x = ctx->node_lp.x;
  const double z = ctx->node_lp.objective;
  int marginal = 0, fixedFrac = 0;
  const int k = prop_int_infeas_count(&ctx->ipdata, x, ctx->iwork, &marginal, &fixedFrac, ctx->int_tol,
                                      ctx->rel_int_tol);
  if (k == 0 && s * z < ctx->incumbent_val) {
    (void)bnb_new_solution(ctx, x, z, -1, 1, 1, 1, -1.0, err, 5);
    if (ctx->bnb_status == 3) {
      ctx->bnb_status = 4;
      KXmodel w = ctx->work_model;
      MipSolution *ws = w ? w->pMipSolution : nullptr;
      if (ws) {
        ws->nMipStatus = KX_STATUS_OPTIMAL;
        if (ctx->submip_mode == 0) ws->dBestBound = s * std::min(ctx->bound_cap, s * ws->dMipObj);
        else if (ctx->submip_mode >= 2) ws->dBestBound = ws->dMipObj;
        KXmodel c = ctx->caller_model;
        if (c && c->pMipSolution && (!sub || ctx->submip_mode >= 2)) c->pMipSolution->dBestBound = ws->dBestBound;
      }
    }
    ctx->run_state = 0;
    return 1;
  }
  if (k > 0 && ctx->heu_level > 0) {
    int found = 0;
    *err = rnd_round_heuristic(ctx, x, z, k, 20, &found);
    if (*err) return 1;
  }
  // 6. The branching scores.
  bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 1);
  return 0;
}
