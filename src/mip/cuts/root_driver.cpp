// The root cut driver: the whole cut phase of the branch-and-bound root.  It reserves
// pool room, builds the phase's workspace, runs the implication pass, lets the heuristic
// scheduler work before and after the cuts, runs at most two outer rounds of the cut
// round loop with propagation over the pool cuts between them, and reports the cuts
// added per family.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/root_heur.h"
#include "mip/sep/sep_pending.h"
#include "mip/cuts/vbound.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

bool limited_submip(const BnbContext *ctx) { return ctx->is_submip && ctx->submip_mode <= 1; }

void print_report(BnbContext *ctx, const CutStats *stats) {
  KXmodel w = ctx->work_model;
  if (w->pfLogRelay && ctx->print_level > 2) cut_stats_report(stats, w);
}

bool any_count(const CutStats &s) {
  for (unsigned c : s.count)
    if (c) return true;
  return false;
}

// The candidate record of the phase with arrays of len entries.
struct CandidateArrays {
  std::vector<int> idx;
  std::vector<double> val;
  void attach(CutCandidate *c, int len) {
    idx.assign(static_cast<size_t>(len) + 1, 0);
    val.assign(static_cast<size_t>(len) + 1, 0.0);
    *c = CutCandidate();
    c->indices = idx.data();
    c->values = val.data();
  }
};

}  // namespace

void cut_discard_pool(BnbContext *ctx) {
  ctx->cut_used_a = 0;
  if (ctx->work_model) KXfreeCutpool(ctx->work_model);
}

int cut_root_cut_driver(BnbContext *ctx, int *cutsAdded, int *secondaryAdded, int cutLimit, int secondaryLimit,
                        int maxPasses, int cutLevel, int heurLevel, int *status, int atRoot, int runImplications,
                        int *result) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nint = ctx->ipdata.nIntCols;
  const double s = ctx->lpdata.objSign;
  *status = 0;
  *result = 0;
  const bool nearClosed = ctx->obj_step - ctx->int_tol > 0.0 && ctx->bnb_status == 3 &&
                          std::fabs(ctx->incumbent_val - ctx->best_bound) < 2.0 * ctx->obj_step;
  int aside = 0;
  cutLimit = std::max(cutLimit, 0);
  if (cutLimit > 0) {
    const int rc = pool_grow(w, cutLimit, ctx->extra_nnz);
    if (rc) {
      *status = rc;
      return 0;
    }
  }
  auto keep_bounds = [&]() {
    if (!atRoot) return;
    ctx->cut_global_lb.assign(w->padL, w->padL + n);
    ctx->cut_global_ub.assign(w->padU, w->padU + n);
  };
  keep_bounds();
  CutStats stats{};
  *cutsAdded = 0;
  *secondaryAdded = 0;
  const bool limited = limited_submip(ctx);
  int earlyImplications = 1;
  if (m < 2 * secondaryLimit && !limited &&
      (nint <= 20 || (n - nint > 1000 && n - nint > n / 2 && m + secondaryLimit > 2000 && m > 1000)))
    earlyImplications = 0;
  CutWorkspace work{};
  CutScratch scratch{};
  CutCandidate cand{};
  CandidateArrays candArrays;
  const int poolAtStart = cut_pool_count(ctx);
  auto release = [&]() {
    cut_scratch_free(&scratch);
    cut_workspace_free(&work);
  };
  if (!cut_workspace_alloc(&work, ctx, cutLimit)) {
    release();
    return 0;
  }
  if (!cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU)) {
    release();
    return 0;
  }
  cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
  int flowRows = cut_select_flow_rows(&work, ctx);
  const bool manyFlowRows = flowRows >= std::max(m / 10, 10);
  candArrays.attach(&cand, cutLimit + poolAtStart + m + n);
  const int L1 = std::max(1, n), L2 = std::max(1, m);

  auto implication_pass = [&](int candidates) -> bool {
    if (!cut_scratch_reserve(ctx, &scratch, cutLimit, candidates, L1, L2)) return false;
    int lps = 1;
    const int rc = cut_implication_pass(ctx, &work, cutsAdded, secondaryAdded, &cutLimit, &secondaryLimit, cutLevel,
                                        heurLevel, &stats, result, &lps);
    cut_scratch_free(&scratch);
    *status = rc;
    if (any_count(stats) && !ctx->is_submip && ctx->print_level > 2 && w->pfLogRelay) {
      w->pfLogRelay(w, "\n", w->pvLogData);
      print_report(ctx, &stats);
    }
    // The cuts of the pass stay in the pool: the MIP record counts them like the cuts of
    // the rounds, so that the report and the cut items agree.
    if (!limited) cut_stats_to_mip_solution(&stats, w);
    stats = CutStats{};
    return true;
  };
  // Phase 2: the early implication pass.
  if (cutLimit > 0 && runImplications && earlyImplications) {
    if (!implication_pass(1000)) {
      release();
      return 0;
    }
    if (*status || *result) {
      release();
      return *result;
    }
  }
  // Phase 3.
  work.candidateLimit = ctx->lpdata.nRows > 5000 ? 100 : 1000;
  if (nint == 0) {
    release();
    return 1;
  }
  RootHeurState hs{};
  hs.firstTime = atRoot;
  if (!atRoot) {
    int ret = 0;
    if (heurLevel > 1) {
      ctx->cut_heu_call = 1;
      int cuts = 0, outCode = 0;
      ret = heu_tree_scheduler(ctx, work.intBlock, work.intBlockLength, &cuts, 0, 0, 1, 0, 0, 0.001, &stats, status,
                               &outCode, 0);
      ctx->cut_heu_call = 0;
      if (ret == 2 && cuts > 0) *cutsAdded += cuts;
    }
    release();
    return ret > 0 ? ret : 0;
  }
  double gap = 1e30, tts = -1.0;
  (void)bnb_current_gap(ctx, &gap, &tts);
  RootHeurFigures fig{heurLevel, n, m, nint, limited ? 1 : 0, ctx->is_submip ? 0 : 1, nearClosed ? 1 : 0,
                      earlyImplications, 0, flowRows, manyFlowRows ? 1 : 0, 0, 0, gap,
                      tim_to_seconds(ctx->root_lp_time)};
  bool changed = false;
  if (cut_precut_gate(ctx, fig)) {
    if (cut_precut_run(ctx, &hs, &work, &stats, cutsAdded, &cutLimit, status, result)) {
      release();
      return *result;
    }
  }
  if (cutLimit > 0 && runImplications && !earlyImplications && *status == 0) {
    (void)cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU);
    cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
    if (!implication_pass(work.candidateLimit)) {
      release();
      return 0;
    }
    if (*status || *result) {
      release();
      return *result;
    }
    if (cut_pool_count(ctx) > 0) {
      cut_workspace_free(&work);
      if (!cut_workspace_alloc(&work, ctx, cutLimit)) {
        release();
        return 0;
      }
      (void)cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU);
      flowRows = cut_select_flow_rows(&work, ctx);
    }
  }
  // Phase 4: at most two outer rounds.
  const int cutLimitAtStart = cutLimit;
  int lpStatus = 1, loopRound = 0, boundChanges = 0, reactivated = 0, timeUp = 0;
  int lastCuts = 0;
  bool timeStopped = false;
  int heurFirst = 0;
  for (int round = 0; round < 2; ++round) {
    if (bnb_gap_satisfied(ctx)) *result = 2;
    if (*status || *result) break;
    if (round > 0 || changed) {
      lpStatus = cut_solve(ctx, 114);
      if (lpStatus == 3 || lpStatus == 10) {
        *result = 1;
        break;
      }
      if (lpStatus == KXERR_USER_INTERRUPT || lpStatus == KXERR_TIME_LIMIT_REACHED) {
        *status = lpStatus;
        timeStopped = true;
        break;
      }
      if (lpStatus != 1 && lpStatus != 2) break;
      (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
      (void)mip_set_best_bound(ctx, s * ctx->node_lp.objective, ctx->node_lp.x, 0, -1.0, 0, 0, 0);
      if (bnb_gap_satisfied(ctx)) {
        *result = 2;
        break;
      }
    }
    (void)cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU);
    cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
    if (!cut_scratch_reserve(ctx, &scratch, cutLimit, work.candidateLimit, L1, L2)) {
      release();
      return 0;
    }
    CutRoundArgs a{};
    a.tableauLimit = limited ? 3 : 100;
    a.budget = -1;
    heurFirst = 0;
    if (round == 0 && heurLevel > 1) {
      heurFirst = 1;
      a.tableauLimit = 10;
      a.budget = 10 * std::max(10, static_cast<int>(tim_centiseconds(ctx->root_lp_time)));
      if (manyFlowRows) a.budget *= 2;
    }
    if (limited) a.tableauLimit = 3;
    if (ctx->pool_enlarge_mode == 2 && round == 0 && heurLevel > 1) a.tableauLimit = 0;
    a.maxRounds = maxPasses;
    a.cutMask = cutLevel;
    a.aggLimit = ctx->agg_cut_lim_top;
    a.heuLevel = heurLevel;
    a.startTime = tim_now();
    a.tableauAllowed = 1;
    a.maxNonImproving = ctx->max_nonimp_cut_pass;
    a.inTree = 0;
    a.minTol = CUT_MIN_VIOL;
    a.tolEachRound = 0;
    a.gubCoverAllowed = 1;
    a.roomLimit = cutLimitAtStart;
    a.phaseStart = poolAtStart;
    a.updateBounds = 1;
    a.minPasses = manyFlowRows || ctx->pool_enlarge_mode == 2 ? 50 : 15;
    // The cut time limit of this round.
    const double T = ctx->cut_time_limit;
    const double elapsed = tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
    const double R = ctx->has_time_limit ? ctx->time_limit - elapsed : -1.0;
    if ((!ctx->is_submip || ctx->submip_mode > 1) && T < 0 && R >= 1) ctx->cut_time_limit = R * 0.5;
    else if (limited && R >= 1) ctx->cut_time_limit = T > 0 ? std::min(T, R / 10.0) : R / 10.0;
    a.warnTimeLimit = ctx->cut_time_limit == T ? 1 : 0;
    CutRoundState st{};
    st.activeCuts = *cutsAdded - aside;
    st.deactivatedCuts = &aside;
    st.reserveUsed = *secondaryAdded;
    st.room = &cutLimit;
    st.reserved = &secondaryLimit;
    st.round = loopRound;
    st.boundChangesApplied = boundChanges;
    st.reactivated = reactivated;
    const TimeStamp t0 = tim_now();
    *status = cut_round_loop(ctx, &stats, &work, &scratch, &cand, &st, a);
    ctx->cut_time_used += tim_to_seconds(tim_diff(tim_now(), t0));
    ctx->cut_time_limit = T;
    *cutsAdded = st.activeCuts + aside;
    *secondaryAdded = st.reserveUsed;
    *result = st.result;
    loopRound = st.round;
    boundChanges = st.boundChangesApplied;
    reactivated = st.reactivated;
    timeUp = st.timeUp;
    lpStatus = st.lpStatus;
    cut_scratch_free(&scratch);
    if (*status == KXERR_USER_INTERRUPT || *status == KXERR_TIME_LIMIT_REACHED) {
      timeStopped = true;
      break;
    }
    if (*status) break;
    if ((lpStatus == 3 || lpStatus == 10) && ctx->bnb_status == 3)
      (void)mip_set_best_bound(ctx, s * ctx->incumbent_obj, nullptr, 0, -1.0, 0, 0, 0);
    if (*result) break;
    // Propagation over the pool cuts.
    {
      int out = 0;
      const int pr = cut_pool_propagate(ctx, 1, 1, &out, &cutLimit);
      if (pr < 0) {
        *result = 1;
        break;
      }
      if (pr > 0) {
        lpStatus = cut_solve(ctx, 118);
        if (lpStatus == 1 || lpStatus == 2) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
        if (lpStatus == 3 || lpStatus == 10) {
          *result = 1;
          break;
        }
        if (lpStatus == KXERR_NOT_ENOUGH_MEMORY || lpStatus == KXERR_ITERATION_LIMIT_REACHED ||
            lpStatus == KXERR_TIME_LIMIT_REACHED || lpStatus == KXERR_USER_INTERRUPT) {
          *status = lpStatus;
          timeStopped = lpStatus == KXERR_TIME_LIMIT_REACHED || lpStatus == KXERR_USER_INTERRUPT;
          break;
        }
      }
    }
    const int nc = *cutsAdded > lastCuts ? 1 : 0;
    lastCuts = *cutsAdded;
    if (timeUp) break;
    if (heurLevel > 1 && !hs.stagnant) {
      (void)bnb_current_gap(ctx, &fig.gap, &tts);
      if (cut_postcut_gate(ctx, fig, hs, round, nc, st.stopReason, *status, timeUp)) {
        if (any_count(stats) && !limited) {
          print_report(ctx, &stats);
          cut_stats_to_mip_solution(&stats, w);
          stats = CutStats{};
        }
        if (cut_postcut_runs(ctx, fig, &hs, &work, &stats, round, st.stopReason, cutsAdded, &cutLimit, status,
                             result))
          break;
      }
    }
    const bool roundChanged = hs.roundChanged != 0;
    hs.roundChanged = 0;
    const bool returned2 = hs.returned2 != 0;
    hs.returned2 = 0;
    if (st.stopReason < 0 || (!roundChanged && !heurFirst) || loopRound >= maxPasses || *status) break;
    if (!(n < 5 * m || returned2 || cutLimit == 0 || st.stopReason || heurFirst)) break;
  }
  // Phase 5.
  if (!timeStopped) {
    if (any_count(stats) && ctx->print_level >= 2 && !limited) print_report(ctx, &stats);
    if (!limited) cut_stats_to_mip_solution(&stats, w);
  }
  ctx->cut_used_a += *cutsAdded;
  ctx->cut_used_b += *secondaryAdded;
  if (ctx->print_level > 1 && !limited && w->pfLogRelay) w->pfLogRelay(w, "\n", w->pvLogData);
  release();
  keep_bounds();
  if (cutLimit != 0) (void)pool_trim(w);
  (void)prop_work_grow(ctx);
  return 1;
}
