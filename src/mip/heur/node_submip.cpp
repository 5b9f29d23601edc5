// The node sub-MIP: the subtree of the current node, whose bounds the node loop has
// flushed into the working model, solved as a bounded continuing sub-MIP while the
// caller's tree waits.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/heur.h"
#include "mip/heur/submip_run.h"
#include "mip/mip_submip.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

int node_submip(BnbContext *ctx, int *status, int level) {
  KXmodel w = ctx->work_model;
  MipSolution *ms = w->pMipSolution;
  if (!ms) return 0;
  const double s = ctx->lpdata.objSign;
  const int n = ctx->lpdata.nCols;
  double t = 100.0;
  if (ctx->has_time_limit) {
    const double remaining =
        std::max(ctx->time_limit - tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp)), 0.0);
    // The run gets a thirtieth of the remaining time, at most 100 seconds: 600 seconds left give
    // 20. A limit already passed gives 0, not a negative time.
    t = std::min(remaining / 30.0, 100.0);
  }
  std::vector<double> keep(static_cast<size_t>(n) + 1, 0.0);
  HeuKnown known;
  heu_known_point(ctx, &known, keep.data());
  const double bound0 = heu_bound_for_child(ctx);

  HeuParamGuard params(w);
  // Each parameter is saved before it is changed, so restoreAll can bring back the caller's values
  // after the nested run.
  const int heu0 = params.saveInt(KX_IPARAM_MIP_HEULEVEL);
  const int sb0 = params.saveInt(KX_IPARAM_MIP_STRONGBRANCHLEVEL);
  const int tr0 = params.saveInt(KX_IPARAM_MIP_TREEREORDERLEVEL);
  (void)params.saveInt(KX_IPARAM_MIP_CUTLEVEL_TOP);
  (void)params.saveInt(KX_IPARAM_MIP_CUTLEVEL_TREE);
  if (heu0 > 1 && level < 0) {
    (void)params.setInt(KX_IPARAM_MIP_HEULEVEL, heu0 + 1);
  } else {
    (void)params.setInt(KX_IPARAM_MIP_HEULEVEL, level);
    if (level == 1) {
      // These levels are only ever lowered to 1; a setting of 0 stays off.
      if (sb0 > 0) (void)params.setInt(KX_IPARAM_MIP_STRONGBRANCHLEVEL, 1);
      if (tr0 > 0) (void)params.setInt(KX_IPARAM_MIP_TREEREORDERLEVEL, 1);
      (void)params.setInt(KX_IPARAM_MIP_CUTLEVEL_TREE, 0);
    }
  }
  HeuPoolDetach pool;
  // A failure here only skips the nested run. The steps that undo the preparation still follow,
  // and mergeRc is mapped like any other result code.
  const int mergeRc = heu_pool_detach(w, &pool);
  const double tts = heu_refresh_gap(ctx);
  const bool relaxed = node_relax_equalities(ctx) != 0;

  SubMipSettings set = heu_nested_settings(ctx, known.cutoffCode, known.best);
  set.limits_mode = 0;
  set.time_limit = set.time_limit_orig = t;
  set.aopt_time_limit = tts;
  set.gap_time_limit = -1.0;
  set.aopt_aux = 0.0;
  set.presolve_level = 250;
  double bound = bound0;
  int rc = mergeRc;
  if (!rc) rc = heu_call_submip(ctx, &set, &bound, nullptr, nullptr, nullptr);

  // The preparation is undone before any result is looked at, so failed runs also get their
  // equalities, pool and parameters back.
  if (relaxed) node_restore_equalities(ctx);
  heu_pool_attach(w, &pool, 1);
  const int prc = params.restoreAll();
  // The counters in the solution record are set again from this context, so that they report its
  // own totals after the nested run.
  ms->nLpCount = ctx->lp_count;
  ms->nBranchCount = ctx->branch_count;
  ms->dSimIter = ctx->sim_iters;
  ms->dBarIter = ctx->bar_iters;
  ms->dNlpIter = ctx->nlp_iters;

  int newRc = 0;
  if (ms->nMipStatus == KX_STATUS_OPTIMAL || ms->nMipStatus == KX_STATUS_FEASIBLE ||
      ms->nMipStatus == 8) {
    ms->nMipStatus = KX_STATUS_FEASIBLE;
    const double znew = ms->dMipObj;
    // The factor s turns both values into a minimisation, and a tie keeps the known point. With s
    // = -1, a saved 12 against a new 10 compares -12 <= -10, so the saved point goes back.
    if (known.hasPoint && s * known.saved <= s * znew) {
      heu_put_back(ctx, known.saved, keep.data());
    } else {
      std::memcpy(keep.data(), ms->padX, sizeof(double) * static_cast<size_t>(n));
      (void)bnb_new_solution(ctx, keep.data(), znew, -1, 0, 0, 0, -1.0, &newRc, 7);
    }
  } else {
    // Only a run that ended without an error may report infeasible; after any failure the outcome
    // stays unknown.
    ms->nMipStatus = rc == 0 ? KX_STATUS_INFEASIBLE : KX_STATUS_UNKNOWN;
    if (known.hasPoint) heu_put_back(ctx, known.saved, keep.data());
  }

  // An interrupt raised while the new point was being stored takes precedence over the nested
  // run's own code.
  if (newRc == KXERR_USER_INTERRUPT) {
    *status = 2;
    return newRc;
  }
  switch (rc) {
    case 0:
      // A parameter that could not be written back fails the call.
      if (prc) return prc;
      *status = 0;
      return 0;
    case KXERR_NOT_ENOUGH_MEMORY:
    case KXERR_INTERNAL_ERROR:
    case KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND: *status = 3; return rc;
    case KXERR_ITERATION_LIMIT_REACHED: *status = 7; return rc;
    case KXERR_TIME_LIMIT_REACHED: *status = 1; return rc;
    case KXERR_USER_INTERRUPT: *status = 2; return rc;
    // An unlisted code shows only as status 3; the returned value is that of the parameter
    // restore.
    default: *status = 3; return prc;
  }
}

}  // namespace

int heu_node_submip(BnbContext *ctx, int *status, int level) {
  *status = 3;
  // Status 3 is set beforehand, so it also stands when there is no solution record or an
  // allocation fails.
  try {
    return node_submip(ctx, status, level);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
