// The restart of a branch-and-bound search: the node tree is given up and the working
// model, with everything the search flushed and merged into it, is solved again from
// the top as a continuing sub-MIP.  Its result replaces the rest of the search.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/heur/submip_run.h"
#include "mip/mip_pending.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"

namespace {

bool holds_point(const MipSolution *ms) {
  return ms->nMipStatus == KX_STATUS_OPTIMAL || ms->nMipStatus == KX_STATUS_FEASIBLE ||
         ms->nMipStatus == 8;
}

bool child_search(const BnbContext *ctx) {
  return ctx->is_submip && (ctx->submip_mode == 0 || ctx->submip_mode == 1);
}

// The heuristic level of the restarted search from how far the gap still is.
int restart_level(const BnbContext *ctx, int level0, double gap) {
  if (level0 <= 1) return level0;
  if (gap < 0.1 && child_search(ctx)) return 2;
  if (level0 >= 5 && gap > 0.01) return level0 + 3;
  if (gap > 0.01) return level0 + 2;
  if (gap >= 0.001) return level0 + 1;
  return 3;
}

void set_bound(BnbContext *ctx, double b) { (void)mip_set_best_bound(ctx, b, nullptr, 0, -1.0, 0, 0, 0); }

}  // namespace

// An incumbent of the restarted search, told to the host as the interrupted search
// would tell it: with a caller's model, on that model, whose MIP record then holds the
// point mapped back to its columns and the point's objective, so that the host's
// queries on the model it is handed agree with the point it is handed.
int heu_restart_callback(KXmodel model, void *data, double obj, double *x) {
  BnbContext *ctx = static_cast<BnbContext *>(data);
  if (!ctx) return 0;
  void *cbData = nullptr;
  BnbMipCallback cb = bnb_mip_callback_now(ctx, &cbData);
  // Without a reduced model the restarted search runs on the model whose hook the
  // interrupted search reads, and that hook is this routine now: calling it would never
  // end.  The callback the interrupted search started with is the one to tell.
  if (cb == heu_restart_callback) {
    cb = ctx->mip_callback;
    cbData = ctx->mip_callback_data;
    if (cb == heu_restart_callback && cbData == data) return 0;
  }
  if (!cb) return 0;
  KXmodel caller = ctx->caller_model;
  if (!caller || !caller->pMipSolution || !caller->pMipSolution->padX) return cb(model, cbData, obj, x);
  MipSolution *cs = caller->pMipSolution;
  int err = 0;
  mpre_postsolve_mip(&ctx->presolve_record, caller, cs->padX, x, &err);
  cs->dMipObj = obj;
  cs->nMipStatus = KX_STATUS_FEASIBLE;
  HostCallScope host(caller);
  return cb(caller, cbData, obj, cs->padX);
}

namespace {

int restart(BnbContext *ctx, int *found) {
  KXmodel w = ctx->work_model;
  MipSolution *ms = w->pMipSolution;
  if (!ms) return 0;
  const double s = ctx->lpdata.objSign;
  const int n = ctx->lpdata.nCols;
  HeuParamGuard params(w);
  const int level0 = params.saveInt(KX_IPARAM_MIP_HEULEVEL);
  if (ctx->fwork && node_flush_bounds(ctx, ctx->fwork) != 0) return KXERR_INTERNAL_ERROR;
  double remaining = -1.0;
  if (ctx->has_time_limit)
    remaining = std::max(ctx->time_limit - tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp)), 0.0);
  // The node tree's bases go now; the open-node records stay until the search is
  // released, since the heap of the caller still lists them.
  if (!ctx->is_nonlinear) node_basis_store_free(&ctx->basis_store);

  // The best known point, kept in the node solution record's point.
  HeuKnown known;
  std::vector<double> keep(static_cast<size_t>(n) + 1, 0.0);
  double *slot = keep.data();
  heu_known_point(ctx, &known, slot);
  const double savedObj = known.saved;
  const double bound0 = heu_bound_for_child(ctx);
  const double gap = std::fabs(s * known.best - ctx->best_bound) / (std::fabs(known.best) + 1.0);
  const int level = restart_level(ctx, level0, gap);
  int rc = params.setInt(KX_IPARAM_MIP_HEULEVEL, level);
  KXfreeSolverMemory(w);
  KXfreeHashMemory(w);
  KXfreeSolutionMemory(w);

  // Every cut becomes a plain row of the restarted search.
  if (ctx->obj_cut_ref != 0) {
    const int k = std::abs(ctx->obj_cut_ref) - 1;
    int state = 0;
    pool_peek_cut(w, k, &state, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (state != 0) (void)pool_deactivate_cuts(w, 1, &k);
  }
  HeuPoolDetach pool;
  const int mergeRc = heu_pool_detach(w, &pool);
  if (ctx->firstMethod == 3 && ctx->top_opt == 0) (void)params.setInt(KX_IPARAM_MIP_TOPOPT, 3);
  const bool child = child_search(ctx);
  const int mode = child ? 1 : 2;
  const int print = child ? std::min(ctx->print_level, 2) : ctx->print_level;
  const double tts = heu_refresh_gap(ctx);
  const bool relaxed = node_relax_equalities(ctx) != 0;

  SubMipSettings set{};
  set.limits_mode = 0;
  set.heuristic_kind = heu_pump_mode(ctx);
  set.iter_limit = set.iter_limit_sim = set.iter_limit_nlp = set.iter_limit_ipm = -1.0;
  set.branch_limit = -1;
  set.time_limit = set.time_limit_orig = remaining;
  set.print_level = print;
  set.use_cutoff = known.cutoffCode;
  set.cutoff_value = known.best;
  set.incumbent_cap = ctx->incumbent_val;
  set.parent_open_nodes = 0;
  set.submip_mode = mode;
  set.nodesel_switch = 0;
  set.mip_callback = ctx->mip_callback ? heu_restart_callback : nullptr;
  set.submip_limit = -1;
  set.submip_tag = ctx->submip_tag;
  set.aopt_time_limit = tts;
  set.gap_time_limit = -1.0;
  set.aopt_aux = 0.0;
  set.presolve_level = 1022;
  set.incumbent_mode = ctx->parent_gap_ref;
  set.parent_incumbent = ctx->parent_incumbent;
  set.restart_open_ref = bnb_open_int_count(ctx) + 1;
  double bound = bound0;
  int incomplete = 0, presolved = 0;
  int err = mergeRc;
  if (!err)
    err = heu_call_submip(ctx, &set, &bound, &incomplete, &presolved,
                          ctx->mip_callback ? static_cast<void *>(ctx) : nullptr);

  // The working model as it was: optimiser, pool, rows and heuristic level.
  heu_pool_attach(w, &pool, 0);
  if (relaxed) node_restore_equalities(ctx);
  {
    const int prc = params.restoreAll();
    if (prc && !rc) rc = prc;
  }

  if (!child) {
    if (ms->nMipStatus == KX_STATUS_INFEASIBLE) {
      if (ctx->bnb_status == 3) set_bound(ctx, s * ctx->incumbent_obj);
      else if (known.cutoffCode > 1) set_bound(ctx, s * known.best);
      else set_bound(ctx, bound0);
    } else {
      set_bound(ctx, bound0);
    }
    bnb_publish_bound(ctx, s * bound0);
    ms->nBranchCount = ctx->branch_count;
  }
  int newRc = 0;
  if (holds_point(ms)) {
    const int wasOptimal = ms->nMipStatus == KX_STATUS_OPTIMAL;
    ms->nMipStatus = KX_STATUS_FEASIBLE;
    const double znew = ms->dMipObj;
    if (!(known.hasPoint && s * savedObj <= s * znew)) {
      std::memcpy(slot, ms->padX, sizeof(double) * static_cast<size_t>(n));
      int st = 0;
      (void)bnb_new_solution(ctx, slot, znew, -1, 0, 0, 0, -1.0, &st, 1);
      if (st == KXERR_USER_INTERRUPT) newRc = st;
      known.hasPoint = false;
      *found = 1;
      if (incomplete) ctx->bnb_status = 5;
    }
    // A restarted search that ended optimal has proved its optimum, also when its point
    // is no better than the one already held: the bound is the incumbent's.
    if (wasOptimal && !child && (ctx->bnb_status == 3 || ctx->bnb_status == 5)) {
      set_bound(ctx, s * ctx->incumbent_obj);
      bnb_publish_bound(ctx, s * bound0);
    }
  } else if (err == 0) {
    ms->nMipStatus = KX_STATUS_INFEASIBLE;
    if (known.cutoffCode != 0 && !child) {
      set_bound(ctx, std::max(bound0, s * known.best));
      bnb_publish_bound(ctx, s * bound0);
    }
  } else {
    ms->nMipStatus = KX_STATUS_UNKNOWN;
  }
  if (known.hasPoint) {
    heu_put_back(ctx, savedObj, slot);
    if (incomplete) ctx->bnb_status = 5;
  }

  // The result.
  int code = 0, reason = 0;
  if (newRc == KXERR_USER_INTERRUPT) {
    code = newRc;
    reason = 2;
  } else {
    switch (err) {
      case KXERR_NOT_ENOUGH_MEMORY:
      case KXERR_INTERNAL_ERROR:
      case KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND: code = err; reason = 3; break;
      case KXERR_ITERATION_LIMIT_REACHED: code = err; reason = 7; break;
      case KXERR_TIME_LIMIT_REACHED: code = err; reason = 1; break;
      case KXERR_USER_INTERRUPT: code = err; reason = 2; break;
      default: break;
    }
  }
  ctx->run_state = reason;
  if (reason != 0 && ctx->bnb_status == 5) ctx->bnb_status = 3;
  if (code == 0 && rc != 0) code = rc;
  return code;
}

}  // namespace

int heu_restart_bnb(BnbContext *ctx, int *found) {
  *found = 0;
  try {
    return restart(ctx, found);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
