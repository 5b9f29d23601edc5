// The helpers of the cut round loop: slack-cut purges, the progress lines, the basis
// kept for a roll-back, the interior-point retry, the extra re-solves (single cut, root
// probing, periodic deactivation) and the heuristics of the progress step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/round_loop_internal.h"
#include "mip/mip_pending.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace cutloop {

namespace {
const char kWarnPurge[] = "\n WARNING: The cut pool is empty, deleting cuts with slack num=%u ";
}

void Loop::warn_count(unsigned k) {
  char buf[128];
  std::snprintf(buf, sizeof buf, kWarnPurge, k);
  cut_log(ctx, buf);
}

// Works on the loop's shared list and pairs buffers, which only grow, so repeated purges reuse the
// memory. The count of active cuts and the tally of deactivated ones are updated through st.
int Loop::purge(double tol, int minLength) {
  const int c = cut_pool_count(ctx);
  const size_t need = static_cast<size_t>(n() + m() + c) + 1;
  if (list.size() < need) list.resize(need);
  if (pairs.size() < need) pairs.resize(need);
  // The cap is a fortieth of the pool but at least 10: a pool of 1000 cuts gives 25, one of 200
  // gives 10 rather than 5.
  const int maxCount = std::max(10, c / 40);
  return cut_deactivate_slack_cuts(ctx, list.data(), pairs.data(), &st->activeCuts, ctx->node_lp.x, tol, maxCount,
                                   st->deactivatedCuts, minLength);
}

void Loop::count_pass() {
  if (MipSolution *ms = ctx->work_model->pMipSolution)
    if (cut_output_allowed(ctx)) ms->nCutPassCount += 1;
  ctx->cut_pass_count += 1;
}

int Loop::progress_line(int tag) {
  // Every condition must hold, otherwise 0 is returned and nothing is logged; tree rounds
  // therefore never print here.
  if (!(ctx->print_level > 1 && cut_output_allowed(ctx) && ctx->work_model->pfLogRelay && rootMode() &&
        a.updateBounds))
    return 0;
  // The flag is up only while bnb_log_progress runs, and the pool count is stored before that
  // call.
  ctx->cut_line_active = 1;
  ctx->cut_line_count = cut_pool_count(ctx);
  const int r = bnb_log_progress(ctx, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, tag);
  ctx->cut_line_active = 0;
  return r;
}

double Loop::gap() {
  // 1e30 stands for no known gap and is what the caller gets if bnb_current_gap leaves g alone.
  double g = 1e30, tts = -1.0;
  (void)bnb_current_gap(ctx, &g, &tts);
  return g;
}

void Loop::save_basis() {
  // Cleared first, so that each early return below leaves no stale basis marked as usable.
  basisSaved = false;
  if (noBasis()) return;
  KXmodel w = ctx->work_model;
  const int R = mdl_lp_row_count(w);
  try {
    savedCols.resize(static_cast<size_t>(w->nVars) + 1);
    savedRows.resize(static_cast<size_t>(R) + 1);
  } catch (const std::bad_alloc &) {
    // A failed allocation is not an error here; the round merely goes on without a saved basis.
    return;
  }
  if (KXgetBasis(w, savedCols.data(), savedRows.data()) != 0) return;
  basisSaved = true;
  savedRowCount = R;
}

void Loop::roll_back(int *roundLimit) {
  KXmodel w = ctx->work_model;
  if (list.size() < static_cast<size_t>(newCut) + 1) list.resize(static_cast<size_t>(newCut) + 1);
  (void)cut_newest_cut_indices(ctx, newCut, list.data());
  ctx->cut_resolve_mode = 2;
  // The saved statuses cover the rows before the round's cuts at their head.
  if (basisSaved && !noBasis() && mdl_lp_row_count(w) <= savedRowCount) {
    (void)KXloadBasis(w, savedCols.data(), savedRows.data());
    ctx->lp_solution_valid = 1;
  }
  int s2 = 0, violated = 0;
  (void)prop_work_grow(ctx);
  bnb_solve_relaxation(ctx, &s2, -1.0, -1, 4, ctx->fwork, 1, &violated, 1, mip_best_bound(ctx), 1, 108);
  if (s2 == 1 || s2 == 2) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
  // Cleared together, because cut_round_resolve books only the new cuts beyond booked: a leftover
  // 5 would make a later round with 3 new cuts book none.
  newCut = 0;
  book.booked = 0;
  *roundLimit = st->round - extraRounds;
}

int Loop::ip_retry(int status, int cutoffTested) {
  // Retries only at depth 0, and not when the last solve already used the barrier method.
  if (ctx->cut_node_depth != 0 || ctx->lastMethod == KX_METHOD_BARRIER) return status;
  if (!(status == 4 || status == 20 || (status == RELAX_INFEASIBLE && cutoffTested))) return status;
  // The method setting is changed for this one solve and put back afterwards; cut_resolve_mode
  // stays at 0.
  const int kept = ctx->top_opt;
  ctx->top_opt = KX_METHOD_BARRIER;
  ctx->cut_resolve_mode = 0;
  const int s2 = cut_solve(ctx, 109);
  ctx->top_opt = kept;
  return s2;
}

ExtraSolve Loop::extra_resolve(int *status, int *frac) {
  int cutoffMark = 0, basic = 0;
  // With cleanup 0 the call skips the implied-bound batches and the deletion of slack cuts. The
  // book prevents double counting: with 3 cuts booked and newCut at 4, one more is booked and
  // charge is not applied again.
  const int rc = cut_round_resolve(ctx, &book, &newCut, charge, a.inTree, &cutoffMark, frac, a.updateBounds, work,
                                   nullptr, 0, &basic);
  *status = st->lpStatus;
  if (rc != 0) {
    code = rc;
    return kExtraCode;
  }
  // An integral point sets result while the status is still 1 or 2, so result has to be tested
  // before those statuses.
  if (*status == 50 || st->result != 0) return kExtraStop;
  if (*status == 2) return kExtraLate;
  if (*status == 1) return kExtraOptimal;
  return kExtraProgress;
}

ExtraSolve Loop::root_probe(int *status, int *frac) {
  if (ctx->tree_started || *frac <= 0) return kExtraProgress;
  KXmodel w = ctx->work_model;
  // The cuts age by the statuses of their rows, which the basis holds only while the
  // pool's rows join the relaxation.
  if (rootMode() && newCut > 0 && (*status == 1 || *status == 2) && !noBasis() &&
      mdl_lp_row_count(w) >= w->nCons + cut_pool_count(ctx)) {
    const int R = mdl_lp_row_count(w);
    const int need = std::max(R, w->nCons + cut_pool_count(ctx));
    std::vector<int> rows;
    try {
      rows.assign(static_cast<size_t>(need) + 1, -1);
    } catch (const std::bad_alloc &) {
      // Without memory for the row statuses only the ageing is skipped; probing can still follow.
      rows.clear();
    }
    if (!rows.empty() && KXgetBasis(w, nullptr, rows.data()) == 0) pool_age_cuts(w, rows.data());
  }
  if (!(rootMode() && cut_output_allowed(ctx) && (*status == 1 || *status == 2 || *status == 50)))
    return kExtraProgress;
  int result = 0, err = 0;
  const int v = prop_probe_binaries(ctx, 1, 1, 0, 1, &result, &err, nullptr);
  if (err) {
    code = err;
    return kExtraCode;
  }
  // A negative result settles the node, so both st and the caller's status are set to infeasible
  // before the loop is stopped.
  if (result < 0) {
    st->result = 1;
    st->lpStatus = RELAX_INFEASIBLE;
    *status = RELAX_INFEASIBLE;
    return kExtraStop;
  }
  if (v == 0) return kExtraProgress;
  probed = true;
  const ExtraSolve e = extra_resolve(status, frac);
  if (work) (void)cut_rhs_minus_fixed(ctx, work->rhs, w->padL, w->padU);
  // Status 2 is reported as optimal here, so callers of root_probe never see kExtraLate.
  return e == kExtraLate ? kExtraOptimal : e;
}

int Loop::progress_heuristics(int frac) {
  passCounter += 1;
  const double z = ctx->node_lp.objective;
  // Calls 6, 12, 18 and so on at the root go to round-and-repair and return, leaving out the
  // heuristics below.
  if (rootMode() && a.heuLevel > 0 && passCounter % 6 == 0) {
    int found = 0;
    return heu_round_and_repair(ctx, ctx->node_lp.x, &found);
  }
  const int em = ctx->enum_heu_mode;
  // Any mode from 1 up runs at the root, but below it only modes 2 and 4 do; mode 3 is thus
  // root-only.
  if (!((rootMode() && em >= 1) || (!rootMode() && (em == 2 || em == 4)))) return 0;
  if (frac <= 0) return 0;
  const BbIpData &ip = ctx->ipdata;
  bool binaryOnly = ip.nRemovedInts > 0;
  if (!binaryOnly) {
    binaryOnly = true;
    for (int k = 0; k < ip.nIntCols && binaryOnly; ++k)
      if (ip.intLower[k] < 0 || ip.intUpper[k] > 1) binaryOnly = false;
  }
  // Enumeration needs fewer than 15 fractional columns: 14 may enumerate, 15 falls through to
  // rounding.
  if (frac < 15 && binaryOnly) {
    // Below the root the enumeration runs over the node's bounds, so its "ENUM" row
    // holds only in the node's subtree; the pool serves every node, so the tree rounds
    // enumerate for points alone and add no row.
    const int allowance = rootMode() && em > 2 ? *st->room - *st->reserved : 0;
    // The allowance can be negative when more is reserved than there is room, hence the clamp to 0
    // in the call. Room 40 with 10 reserved allows 30.
    int cuts = 0, err = 0, verdict = 0;
    (void)heu_enum(ctx, std::max(0, allowance), &cuts, &err, &verdict, 1);
    st->activeCuts += cuts;
    if (verdict > 0) st->result = 1;
    return err;
  }
  int found = 0;
  return rnd_round_heuristic(ctx, ctx->node_lp.x, z, frac, 20, &found);
}

bool Loop::single_cut_resolve_wanted() const {
  KXmodel w = ctx->work_model;
  if (newCut != 1 || noBasis() || ctx->cut_slack_list_flag || !(mask & CUT_MASK_TABLEAU)) return false;
  if (!mdl_simplex_basis_available(w)) return false;
  const double cc = ctx->counted_cuts, cn = ctx->counted_cut_nnz;
  // Multiplying instead of dividing by cc keeps zero counted cuts harmless. The first test limits
  // the average cut to 100 nonzeros; the second, with matrixNnz 3000 and add_cut_per 2, limits the
  // total to 8000.
  return cn <= 100.0 * cc && cn <= 4.0 * static_cast<double>(matrixNnz) * ctx->add_cut_per / 3.0;
}

void Loop::refresh_new_cut_slacks(int first) {
  KXmodel w = ctx->work_model;
  // Both separator arrays must exist, otherwise both bounds come from the model; the two sources
  // are never mixed.
  const bool separatorBounds = work && work->lb && work->ub;
  pool_update_bound_slack(w, first, separatorBounds ? work->lb : w->padL, separatorBounds ? work->ub : w->padU);
}

void Loop::clear_binary_literals() {
  if (!work || !work->vlbLiteral || !work->vubLiteral) return;
  KXmodel w = ctx->work_model;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    // The comparison is exact and uses the current bounds, so a binary already fixed to [0, 0] or
    // [1, 1] keeps its literals.
    if (w->padL[j] == 0.0 && w->padU[j] == 1.0) work->vlbLiteral[j] = work->vubLiteral[j] = 0;
  }
}

}  // namespace cutloop
