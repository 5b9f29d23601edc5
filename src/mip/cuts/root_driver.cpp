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
#include "mip/sep/objcut.h"
#include "mip/sep/sep_pending.h"
#include "mip/cuts/vbound.h"
#include "mip/mip_pending.h"
#include "mip/prop/propagate.h"
#include "mip/prop/root_marks.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

// Runs the cut phase in a fixed order: room and workspace, implication cuts, heuristics, at most
// two rounds of separation, then reporting and clean-up. Bound changes found along the way set a
// flag that makes the first round solve the relaxation again, and the second round does so in any
// case. The cut counters and the remaining cutLimit pass through the steps, so that they share one
// budget. Errors travel in *status and verdicts on the node in *result; many steps look at both
// before going on. Statistics are cleared after each transfer to the MIP record.
bool limited_submip(const BnbContext *ctx) { return ctx->is_submip && ctx->submip_mode <= 1; }

void print_report(BnbContext *ctx, const CutStats *stats) {
  KXmodel w = ctx->work_model;
  if (w->pfLogRelay && ctx->print_level > 2) cut_stats_report(stats, w);
}

// A re-solve of the outer rounds that failed outright (memory, iteration limit): the
// code is an error for the caller.  Every other status besides the answers and the two
// stops is the relaxation's own verdict and only ends the cut rounds.
bool resolve_failed(int st) { return st == KXERR_NOT_ENOUGH_MEMORY || st == KXERR_ITERATION_LIMIT_REACHED; }

bool any_count(const CutStats &s) {
  for (unsigned c : s.count)
    if (c) return true;
  return false;
}

// The candidate record of the phase with arrays of len entries.
struct CandidateArrays {
  std::vector<int> idx;
  std::vector<double> val;
  // The record points into the two vectors, so they must outlive it and must not be resized while
  // it is in use. Calling attach again resets the record and zeroes the arrays.
  void attach(CutCandidate *c, int len) {
    idx.assign(static_cast<size_t>(len) + 1, 0);
    val.assign(static_cast<size_t>(len) + 1, 0.0);
    *c = CutCandidate();
    c->indices = idx.data();
    c->values = val.data();
  }
};

// Node propagation of the cut phase: the fixings that the incumbent allows.  The number
// of changes (negative: the node cannot beat the incumbent); *error a refused change.
int node_propagate(BnbContext *ctx, int *error) {
  int e = 0;
  const int r = bnb_global_redcost_fix(ctx, 0, nullptr, &e);
  *error = e;
  // On an error the count is replaced by 0, so a caller that tests only for a positive number does
  // not take a refused change for a fixing; the error has to be read separately.
  return e ? 0 : r;
}

}  // namespace

// The driver adds its cuts to cut_used_a, so that total goes back to 0 together with the pool it
// describes.
void cut_discard_pool(BnbContext *ctx) {
  ctx->cut_used_a = 0;
  if (ctx->work_model) KXfreeCutpool(ctx->work_model);
}

int cut_root_cut_driver(BnbContext *ctx, int *cutsAdded, int *secondaryAdded, int cutLimit, int secondaryLimit,
                        int maxPasses, int cutLevel, int heurLevel, int *status, int atRoot, int runImplications,
                        int *result) {
  // Codes set here in *result are 1 when the relaxation, probing or propagation closes the node, 2
  // when the gap is satisfied, and -1 when the objective cut step ends infeasible or cut off. The
  // called passes may set it too.
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nint = ctx->ipdata.nIntCols;
  const double s = ctx->lpdata.objSign;
  *status = 0;
  *result = 0;
  // True when an incumbent lies less than two objective steps from the bound: with a step of 1, an
  // incumbent of 100 and a bound of 98.5, the distance 1.5 is below 2.
  const bool nearClosed = ctx->obj_step - ctx->int_tol > 0.0 && ctx->bnb_status == 3 &&
                          std::fabs(ctx->incumbent_val - ctx->best_bound) < 2.0 * ctx->obj_step;
  // Cuts that the round loop has switched off. The loop changes this through a pointer, and
  // *cutsAdded is the active cuts plus this number.
  int aside = 0;
  cutLimit = std::max(cutLimit, 0);
  if (cutLimit > 0) {
    // Room is reserved before the workspace exists, so a failure here has nothing to release.
    const int rc = pool_grow(w, cutLimit, ctx->extra_nnz);
    if (rc) {
      *status = rc;
      return 0;
    }
  }
  // The root bounds are copied now and again at the end, because fixing, probing and propagation
  // may tighten them in between. Outside the root the copies are left alone.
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
  // Puts the implication pass off until after the heuristics. With m = 50, secondaryLimit = 100
  // and nint = 10 it waits; so does a model with m = 1500, secondaryLimit = 800 and 3000
  // continuous columns out of 4000.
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
  // Also on a failed allocation thrown from a separator or a re-solve (both frees
  // clear what they release, so the explicit calls below stay harmless).
  struct ReleaseAtExit {
    CutScratch *scratch;
    CutWorkspace *work;
    ~ReleaseAtExit() {
      cut_scratch_free(scratch);
      cut_workspace_free(work);
    }
  } releaseAtExit{&scratch, &work};
  // A failed allocation is told by the return value 0 alone; *status is still 0 here.
  if (!cut_workspace_alloc(&work, ctx, cutLimit)) {
    release();
    return 0;
  }
  if (!cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU)) {
    release();
    return 0;
  }
  // The root's variable upper bounds are kept for the node cut passes: the store takes
  // the first bound found per column in every build at the root.
  if (atRoot && nint > 0 && !ctx->vub_store_literal) {
    // The two arrays are made once and kept across calls; if one allocation fails, both are given
    // up and the phase goes on. They have to exist before cut_vb_build, which fills them.
    if (mem_calloc_ints(&ctx->vub_store_literal, n, MEM_HERE) ||
        mem_calloc_doubles(&ctx->vub_store_coef, n, MEM_HERE)) {
      mem_free(&ctx->vub_store_literal);
      mem_free(&ctx->vub_store_coef);
    }
    // The quick node pass reads the magnitude of an entry as column plus 1, and as the complement
    // when it exceeds n. With n = 10, 4 stands for x_3 and 14 for 1 - x_3; the initial 0 means no
    // partner.
    ctx->cut_vub_partner = ctx->vub_store_literal;
  }
  cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
  int flowRows = cut_select_flow_rows(&work, ctx);
  // The threshold is a tenth of the rows but at least 10: 50 flow rows for m = 500, and 10 for m =
  // 40.
  const bool manyFlowRows = flowRows >= std::max(m / 10, 10);
  // Gives one entry to each column, row and cut already in the pool, and to each cut that the
  // limit allows at this point.
  candArrays.attach(&cand, cutLimit + poolAtStart + m + n);
  const int L1 = std::max(1, n), L2 = std::max(1, m);

  // False means only that the scratch could not be reserved. The verdict of the pass itself comes
  // back in *status and *result, which the callers test next.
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
    // Without this reset the next transfer would count the same cuts a second time.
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
  // With no integer columns the phase ends here with success, before the heuristics and the cut
  // rounds; only the early implication pass may have added cuts.
  if (nint == 0) {
    release();
    return 1;
  }
  RootHeurState hs{};
  hs.firstTime = atRoot;
  // Away from the root the call runs just the heuristic scheduler, and only above heurLevel 1; the
  // outer cut rounds below are not reached.
  if (!atRoot) {
    int ret = 0;
    if (heurLevel > 1) {
      // A root round of the running search: its heuristics (and the nested searches
      // they start, which inherit the flag) take the longer sub-MIP budgets.
      const int savedRound = ctx->submip_tag;
      ctx->submip_tag = 1;
      int cuts = 0, outCode = 0;
      ret = heu_tree_scheduler(ctx, work.intBlock, work.intBlockLength, &cuts, 0, 0, 1, 0, 0, 0.001, &stats, status,
                               &outCode, 0);
      ctx->submip_tag = savedRound;
      // The scheduler's cuts are added to the total only when it returns 2.
      if (ret == 2 && cuts > 0) *cutsAdded += cuts;
    }
    release();
    return ret > 0 ? ret : 0;
  }
  // Phase 3: the enumeration and LP-free heuristics before the cuts.
  bool changed = false, heurFound = false;
  if (ctx->enum_heu_mode > 0 && !ctx->cut_no_enum) {
    int cuts = 0, err = 0, verdict = 0;
    (void)heu_enum(ctx, ctx->enum_heu_mode > 2 ? cutLimit : 0, &cuts, &err, &verdict, 1);
    if (err || verdict > 0) {
      *status = err;
      if (verdict > 0) *result = 1;
      release();
      return 0;
    }
    if (cuts > 0) {
      stats.count[27] += static_cast<unsigned>(cuts);
      *cutsAdded += cuts;
      // Cuts from the enumeration use up the same room as separated cuts, so the limit shrinks by
      // their number and stops at 0.
      cutLimit = std::max(0, cutLimit - cuts);
    }
  }
  if (heurLevel > 0 && !ctx->cut_rounding_off) {
    int found = 0;
    const int rc = heu_round_and_repair(ctx, ctx->node_lp.x, &found);
    if (rc) *status = rc;
    if (rc == 0 && found > 0) {
      heurFound = true;
      int e = 0;
      // A fixing makes the present LP point out of date, so the flag forces a re-solve at the
      // start of round 0.
      if (node_propagate(ctx, &e) > 0) changed = true;
      if (e) *status = e;
    }
  }
  int kindsCount = 0;
  for (int k = 0; k < nint; ++k) {
    const int j = ctx->ipdata.intCols[k];
    // A column beyond the end of colClass counts as class 0 and so stays out of the total.
    const int c = j < static_cast<int>(ctx->lpdata.colClass.size()) ? ctx->lpdata.colClass[j] : 0;
    if (c == 3 || c == 4 || c == 21 || c == 22) ++kindsCount;
  }
  double gap = 1e30, tts = -1.0;
  (void)bnb_current_gap(ctx, &gap, &tts);
  // The values are given by position and must follow the field order of the struct. The rounds
  // below refresh the gap before the post-cut gate, while this function leaves the other figures
  // as set here.
  RootHeurFigures fig{heurLevel, n, m, nint, limited ? 1 : 0, ctx->is_submip ? 0 : 1, nearClosed ? 1 : 0,
                      earlyImplications, 0, flowRows, manyFlowRows ? 1 : 0, heurFound ? 1 : 0, kindsCount, gap,
                      tim_to_seconds(ctx->root_lp_time)};
  if (*status == 0 && cut_precut_gate(ctx, fig)) {
    if (cut_precut_run(ctx, &hs, &work, &stats, cutsAdded, &cutLimit, status, result)) {
      release();
      return *result;
    }
  }
  if (!changed && hs.hk == 0 && *status == 0) {
    int e = 0;
    if (node_propagate(ctx, &e) > 0) changed = true;
    if (e) *status = e;
  }
  // The postponed implication pass. Heuristics may have fixed columns since the workspace was
  // filled, so the right-hand sides and variable bounds are rebuilt first.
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
      // The pass has put cuts into the pool and may have changed cutLimit, so the workspace is
      // made anew. That discards its right-hand sides and flow rows, which are filled again just
      // below.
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
  int objClasses = 0;
  bool objAllInteger = false;
  cut_objective_classes(ctx, &objClasses, &objAllInteger);
  // cutLimit shrinks during the rounds, while the round loop also wants the room that was there at
  // the start.
  const int cutLimitAtStart = cutLimit;
  // Starting at 1 lets a first round without a re-solve pass the later tests for a usable
  // relaxation and work with the LP point the caller left in node_lp.
  int lpStatus = 1, loopRound = 0, boundChanges = 0, reactivated = 0, timeUp = 0;
  int lastCuts = 0;
  bool timeStopped = false;
  int heurFirst = 0, stopIndicator = 0, stopEarlier = 0;
  bool stalled = false;
  int flowRowCount = flowRows;
  for (int round = 0; round < 2; ++round) {
    if (bnb_gap_satisfied(ctx)) *result = 2;
    if (*status || *result) break;
    {
      double g = 1e30, t2 = -1.0;
      if (bnb_current_gap(ctx, &g, &t2) != 0) break;
    }
    // Re-solve and probing.
    bool solved = false, goProbe = false;
    // The tolerance grows with the incumbent: for 999 it is 0.01. Without a re-solve, probing runs
    // again only if the incumbent has moved further than this since the last probing.
    const double incTol = (std::fabs(ctx->incumbent_val) + 1.0) * 1e-5;
    if (round > 0 || changed) {
      lpStatus = cut_solve(ctx, 114);
      if (lpStatus == 3 || lpStatus == 10) {
        *result = 1;
        break;
      }
      if (lpStatus == KXERR_USER_INTERRUPT || lpStatus == KXERR_TIME_LIMIT_REACHED) {
        *status = lpStatus;
        // A time limit or interrupt leaves the loop instead of returning, so the totals and bounds
        // are still kept at the end; the flag only holds back the last report and transfer.
        timeStopped = true;
        break;
      }
      if (resolve_failed(lpStatus)) {
        *status = lpStatus;
        release();
        return 0;
      }
      if (lpStatus != 1 && lpStatus != 2) break;
      solved = true;
      goProbe = true;
    } else if (std::fabs(ctx->incumbent_val - ctx->cut_probe_incumbent) > incTol) {
      goProbe = true;
    }
    if (goProbe) {
      if (!limited) {
        // Probing and the steps after it read node_lp, so the new solution has to be fetched
        // first.
        if (solved) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
        const bool unchanged = std::fabs(ctx->incumbent_val - ctx->cut_probe_incumbent) <= incTol;
        // Stored before probing, so that the next round compares with the incumbent this probing
        // worked with.
        ctx->cut_probe_incumbent = ctx->incumbent_val;
        int pres = 0, perr = 0, pst = -1;
        const int v = prop_probe_binaries(ctx, 1, unchanged ? 1 : 0, unchanged ? 0 : 1, 1, &pres, &perr, &pst);
        if (perr) {
          *status = perr;
          release();
          return 0;
        }
        if (pres < 0) {
          *result = 1;
          break;
        }
        if (v != 0) {
          // Probing changed the node: it solved already, or the relaxation is solved here.
          lpStatus = pst >= 0 ? pst : cut_solve(ctx, 115);
          solved = true;
          if (lpStatus == 3 || lpStatus == 10) {
            *result = 1;
            break;
          }
          if (lpStatus == KXERR_USER_INTERRUPT || lpStatus == KXERR_TIME_LIMIT_REACHED) {
            *status = lpStatus;
            timeStopped = true;
            break;
          }
          if (resolve_failed(lpStatus)) {
            *status = lpStatus;
            release();
            return 0;
          }
          if (lpStatus != 1 && lpStatus != 2) break;
        }
      }
      if (lpStatus == 1 || lpStatus == 2) {
        if (solved) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
        (void)mip_set_best_bound(ctx, s * ctx->node_lp.objective, ctx->node_lp.x, 0, -1.0, 0, 0, 0);
        if (bnb_gap_satisfied(ctx)) {
          *result = 2;
          break;
        }
        double g = 1e30, t2 = -1.0;
        if (bnb_current_gap(ctx, &g, &t2) != 0) break;
      }
    }
    (void)cut_rhs_minus_fixed(ctx, work.rhs, w->padL, w->padU);
    // Propagation over all rows with the search's tolerances.
    if (ctx->col_lb && ctx->col_ub &&
        prop_rows_pass(ctx, &ctx->lpdata, 1e-7, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0) {
      *result = 1;
      break;
    }
    (void)bnb_current_gap(ctx, &gap, &tts);
    // The stall test of the search.
    if (!ctx->is_submip && ctx->cut_stall_test && bnb_stall_check(ctx, 0) != 0) {
      // A stalled search with a small gap or few rows stops cutting. Otherwise one more round is
      // run, in round 0 without tableau cuts, and the stalled flag ends the loop after it.
      if (gap <= 1e-4 || m <= 100) break;
      stalled = true;
      if (round == 0) cutLevel &= ~CUT_MASK_TABLEAU;
    }
    cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
    // The scratch is reserved anew for each round and released on every way out of it, since the
    // next reservation starts from a cleared one.
    if (!cut_scratch_reserve(ctx, &scratch, cutLimit, work.candidateLimit, L1, L2)) {
      release();
      return 0;
    }
    CutRoundArgs a{};
    a.tableauLimit = 100;
    a.budget = -1;
    heurFirst = 0;
    if (round == 0 && !stalled && heurLevel > 1) {
      heurFirst = 1;
      a.tableauLimit = 10;
      // The first round is kept short when heuristics are to follow. A root LP of 0.5 seconds is
      // 50 hundredths and gives 500, doubled to 1000 with many flow rows; a very fast LP still
      // gets 100.
      a.budget = 10 * std::max(10, static_cast<int>(tim_centiseconds(ctx->root_lp_time)));
      if (manyFlowRows) a.budget *= 2;
    }
    // This and the next setting override the limits chosen above, so they have to come after them.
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
    a.tolEachRound = stopEarlier;
    a.gubCoverAllowed = 1;
    a.roomLimit = cutLimitAtStart;
    a.phaseStart = poolAtStart;
    a.updateBounds = 1;
    if (manyFlowRows || ctx->pool_enlarge_mode == 2) a.minPasses = 50;
    else a.minPasses = std::max(m, 100) < 5 * (flowRowCount + flowRows) ? 20 : 15;
    // The cut time limit of this round.
    const double T = ctx->cut_time_limit;
    const double elapsed = tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp));
    const double R = ctx->has_time_limit ? ctx->time_limit - elapsed : -1.0;
    // With no cut time limit set, the main search gets half of the remaining time: 80 seconds left
    // give 40. A limited sub-MIP gets a tenth, here 8, or its own limit if that is smaller. With
    // less than a second left, or no time limit, nothing changes.
    if ((!ctx->is_submip || ctx->submip_mode > 1) && T < 0 && R >= 1) ctx->cut_time_limit = R * 0.5;
    else if (limited && R >= 1) ctx->cut_time_limit = T > 0 ? std::min(T, R / 10.0) : R / 10.0;
    const bool limitChanged = ctx->cut_time_limit != T;
    a.warnTimeLimit = limitChanged ? 0 : 1;
    CutRoundState st{};
    // The loop counts active cuts apart from those switched off; the two are added together again
    // after it.
    st.activeCuts = *cutsAdded - aside;
    st.deactivatedCuts = &aside;
    st.reserveUsed = *secondaryAdded;
    st.room = &cutLimit;
    st.reserved = &secondaryLimit;
    st.round = loopRound;
    st.boundChangesApplied = boundChanges;
    st.reactivated = reactivated;
    const TimeStamp t0 = tim_now();
    const double incBefore = ctx->incumbent_val;
    const int phaseBefore = ctx->bnb_status;
    *status = cut_round_loop(ctx, &stats, &work, &scratch, &cand, &st, a);
    // The derived limit holds for this one call; the setting goes back so that the next round
    // computes from the original value.
    ctx->cut_time_limit = T;
    *cutsAdded = st.activeCuts + aside;
    *secondaryAdded = st.reserveUsed;
    *result = st.result;
    loopRound = st.round;
    boundChanges = st.boundChangesApplied;
    reactivated = st.reactivated;
    timeUp = st.timeUp;
    lpStatus = st.lpStatus;
    stopIndicator = st.stopReason;
    // The objective cut of the round.
    if ((cutLevel & CUT_MASK_OBJ) && *status == 0 && !ctx->cut_no_enum && lpStatus == 2 &&
        ((*cutsAdded == 0 && ctx->cut_gomory_passes == 0 && ctx->obj_step - ctx->int_tol > 0.0) ||
         ctx->objLatticeFlag || (objClasses >= 2 && objClasses <= 10) || (objAllInteger && *cutsAdded == 0)) &&
        cutLimit > 0) {
      int got = 0, objStatus = 0, integral = 0;
      (void)sep_objective_cut2(ctx, 1, cutLimit, &got, &objStatus, &integral, static_cast<unsigned>(cutLevel));
      // These cuts are booked like the others: added to the total, taken from the room, and
      // counted in family 0.
      if (got > 0) {
        *cutsAdded += got;
        cutLimit = std::max(0, cutLimit - got);
        stats.count[0] += static_cast<unsigned>(got);
      }
      if (objStatus == RELAX_INFEASIBLE || objStatus == RELAX_CUTOFF) *result = -1;
      *status = 0;
    }
    // Running out of a limit derived above is no time-out of the search, so it must not end the
    // outer rounds. Only a limit that was already set does that.
    if (limitChanged) timeUp = 0;
    ctx->cut_time_used += tim_to_seconds(tim_diff(tim_now(), t0));
    if (*status == KXERR_USER_INTERRUPT || *status == KXERR_TIME_LIMIT_REACHED) {
      timeStopped = true;
      cut_scratch_free(&scratch);
      break;
    }
    // The relaxation holds nothing better than the incumbent, so the incumbent's objective becomes
    // the bound.
    if ((lpStatus == 3 || lpStatus == 10) && ctx->bnb_status == 3)
      (void)mip_set_best_bound(ctx, s * ctx->incumbent_obj, nullptr, 0, -1.0, 0, 0, 0);
    if (*status || *result || stalled) {
      cut_scratch_free(&scratch);
      break;
    }
    // A new or improved incumbent allows more fixings. Their number is not needed, since a second
    // round solves the relaxation again anyway.
    if (ctx->bnb_status == 3 && (ctx->bnb_status != phaseBefore || ctx->incumbent_val != incBefore)) {
      int e = 0;
      (void)node_propagate(ctx, &e);
      if (e) {
        *status = e;
        cut_scratch_free(&scratch);
        break;
      }
    }
    cut_scratch_free(&scratch);
    if (!ctx->is_submip && ctx->cut_stall_test && bnb_stall_check(ctx, 0) != 0) break;
    (void)bnb_current_gap(ctx, &gap, &tts);
    // In round 0 the comparison is with 0, so cuts from the implication pass and the enumeration
    // count as new too.
    const int nc = *cutsAdded > lastCuts ? 1 : 0;
    if (heurLevel > 1 && !hs.stagnant) {
      (void)bnb_current_gap(ctx, &fig.gap, &tts);
      if (cut_postcut_gate(ctx, fig, hs, round, nc, st.stopReason, *status, timeUp)) {
        // Counts so far are handed over before the heuristics run, so that whatever these add
        // starts from cleared statistics.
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
    // Propagation over the pool cuts.
    if (*status == 0) {
      if (ctx->bnb_status == 3) {
        int e = 0;
        (void)node_propagate(ctx, &e);
        if (e) {
          *status = e;
          break;
        }
      }
      int out = 0;
      const int pr = cut_pool_propagate(ctx, 1, 1, &out, &cutLimit);
      if (pr < 0) {
        *result = 1;
        break;
      }
      if (pr > 0) {
        ctx->cut_pool_tightened = 1;
        // Tightened bounds make the old LP point stale; it is replaced before the folding below
        // reads the basis and before the function ends.
        lpStatus = cut_solve(ctx, 118);
        if (lpStatus == 1 || lpStatus == 2) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
        if (lpStatus == 3 || lpStatus == 10) {
          *result = 1;
          break;
        }
        // Unlike the re-solves at the start of a round, a memory or iteration failure leaves only
        // the loop here, so the closing steps still run.
        if (lpStatus == KXERR_NOT_ENOUGH_MEMORY || lpStatus == KXERR_ITERATION_LIMIT_REACHED ||
            lpStatus == KXERR_TIME_LIMIT_REACHED || lpStatus == KXERR_USER_INTERRUPT) {
          *status = lpStatus;
          timeStopped = lpStatus == KXERR_TIME_LIMIT_REACHED || lpStatus == KXERR_USER_INTERRUPT;
          break;
        }
      }
    }
    lastCuts = *cutsAdded;
    // Fixed columns leave the stored pool cuts (root bounds hold in the whole tree).
    {
      std::vector<int> cstat(static_cast<size_t>(w->nVars) + 1);
      // Without a basis nothing is folded in this round. With one, the column statuses decide
      // which fixed columns may leave active cuts.
      if (KXgetBasis(w, cstat.data(), nullptr) == 0)
        (void)pool_fold_fixed_columns(w, ctx->cut_gomory_passes - 1, w->padL, w->padU, cstat.data(), 0);
    }
    if (timeUp) break;
    // A stop code other than 0 or 1 is remembered and handed to the next round loop as
    // tolEachRound.
    if (stopIndicator != 1 && stopIndicator != 0) stopEarlier = 1;
    // Both heuristic flags are read once and cleared, so they speak for this round and do not
    // carry over into the next.
    const bool roundChanged = hs.roundChanged != 0;
    hs.roundChanged = 0;
    const bool returned2 = hs.returned2 != 0;
    hs.returned2 = 0;
    // Ends the rounds when much of the integer part is fixed. With nint = 100, 60 fixed columns
    // pass the first test (100 < 120) if the branching counts agree; 25 pass the second (100 <
    // 125) if fewer than 95 integer columns were removed.
    if (!heurFirst && stopIndicator == 0 &&
        ((nint < 2 * ctx->fixed_int_count && (ctx->branch_count < 1000 || ctx->branch_count > 5000) &&
          ctx->relax_count_a < 1000) ||
         (nint < 5 * ctx->fixed_int_count && nint > ctx->ipdata.nRemovedInts + 5)))
      break;
    // A second round needs a reason: a change by the heuristics, or a shortened first round.
    // Passes must be left too, and no error may be pending.
    if (stopIndicator < 0 || (!roundChanged && !heurFirst) || loopRound >= maxPasses || *status) break;
    if (!(n < 5 * m || returned2 || cutLimit == 0 || stopIndicator || heurFirst)) break;
  }
  // Phase 5.
  if (!timeStopped) {
    if (any_count(stats) && ctx->print_level >= 2 && !limited) print_report(ctx, &stats);
    if (!limited) cut_stats_to_mip_solution(&stats, w);
  }
  // These totals run on over several calls, while the output counters cover this call alone.
  ctx->cut_used_a += *cutsAdded;
  ctx->cut_used_b += *secondaryAdded;
  // Clears one mark bit in the row flags and leaves the other bits as they are.
  for (unsigned &f : ctx->lpdata.rowFlags) f &= ~8u;
  if (ctx->print_level > 1 && !limited && w->pfLogRelay) w->pfLogRelay(w, "\n", w->pvLogData);
  // Reads the workspace, so it has to come before the release.
  if (atRoot) cut_keep_root_implications(ctx, &work);
  release();
  keep_bounds();
  // The cuts moved the relaxation's point: the branching priorities of the set-like rows
  // are chosen again by the fractionality of that point.
  if (*cutsAdded > 0 && ctx->col_priority && (ctx->branch_prio == 0 || ctx->branch_prio == 3) &&
      ctx->node_lp.x && ctx->lp_solution_valid)
    prop_branch_priorities_from_rows(&ctx->lpdata, &ctx->ipdata, ctx->col_lb, ctx->col_ub, w,
                                     ctx->lpdata.rowClass.data(), ctx->col_priority, ctx->node_lp.x);
  if (cutLimit != 0) (void)pool_trim(w);
  (void)prop_work_grow(ctx);
  // Also reached when a round broke off with an error or closed the node, so the caller has to
  // look at *status and *result as well.
  return 1;
}
