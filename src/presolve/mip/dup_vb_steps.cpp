// Pass-loop steps around the duplicate and variable-bound passes: the duplicate
// columns 'dcp' and duplicate rows 'drp' with their repeat limits, the dual reduction
// pass 'spd' followed by the core reductions while both find something, and the shift
// of the bounded columns of variable-bound rows to a lower bound of zero.
#include <algorithm>
#include <cmath>

#include "presolve/mip/mip_presolve.h"

namespace {

// Zero lets the caller go on; any other value ends its step. The changed and refreshed flags are
// updated only at the end, so a failed refresh leaves the state asking for another one. The
// integer row pass's result counts only under MIP_PRE_SIMPLE, where 2 is noted in intRowFlag and
// not treated as a stop.
int refresh(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreDupState *st) {
  int infeasible = 0;
  const int e = mpre_refresh_working_model(ctx, &infeasible);
  if (e) return MPRE_NO_MEMORY;
  if (infeasible) return MPRE_INFEASIBLE;
  const int s0 = pre_integer_row_pass(ctx, counts, (level & MIP_PRE_SIMPLE) != 0);
  if (level & MIP_PRE_SIMPLE) {
    if (s0 > 2 || s0 < 0) return s0;
    if (s0 == 2) st->intRowFlag = 1;
  }
  st->changed = 0;
  st->refreshed = 1;
  return 0;
}

}  // namespace

// One call logs at most one success: a fruitful 'dcp' returns before the rows are tried, while a
// fruitless one falls through to 'drp' in the same call.
int mpre_pass_dup(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreDupState *st) {
  if (st->changed || !st->refreshed) {
    const int r = refresh(ctx, counts, level, st);
    if (r != 0) return r;
  }
  const bool noLimit = (level & MIP_PRE_NOREPEAT_LIMIT) != 0;
  const int logFlag = ctx->printLevel > 0;
  // A null dcpArmed counts as armed. The lastPass test keeps the column pass from following its
  // own success (6) or that of the row pass (7).
  if ((level & MIP_PRE_DUP) && (!st->dcpArmed || *st->dcpArmed) && st->lastPass != 6 && st->lastPass != 7 &&
      st->lastPass != 8 && (st->dcpRuns < st->dcpLimit || noLimit)) {
    const int before = counts->nvars;
    const int r = mprb_dup_columns(ctx, counts, st->dcpRuns);
    st->dcpRuns += 1;
    if (st->dcpArmed) *st->dcpArmed = 0;
    // Set even when nothing was found, because the row pass below waits until the column pass has
    // had its turn.
    st->dcpTurn = 1;
    if (r < 0 || r > 2) return r;
    if (r > 0) {
      st->lastPass = 6;
      st->sweepSuccess = 1;
      st->changed = 1;
      // Below 4 each success earns another run; from there only a drop of more than ten columns
      // does. From 500 columns, 489 left raises the limit and 490 does not.
      if (st->dcpLimit < 4 || counts->nvars + 10 < before) st->dcpLimit += 1;
      return mpre_log_pass(ctx, counts, "dcp", 32, ctx->timeLimit, ctx->start, logFlag);
    }
  }
  st->drpSucceeded = 0;
  if (st->sweepSuccess || (st->drpArmed && !*st->drpArmed) || !(level & MIP_PRE_DUP) || !st->dcpTurn ||
      st->lastPass == 7 || (st->drpRuns >= st->drpLimit && !noLimit))
    return 0;
  const int before = counts->ncons;
  const int r = mprb_dup_rows(ctx, counts);
  st->drpRuns += 1;
  if (st->drpArmed) *st->drpArmed = 0;
  // Negative results become MPRE_INFEASIBLE here, whereas the column pass hands them on unchanged.
  if (r < 0) return MPRE_INFEASIBLE;
  if (r > 2) return r;
  if (r == 0) return 0;
  st->lastPass = 7;
  st->sweepSuccess = 1;
  st->changed = 1;
  st->drpSucceeded = 1;
  if (st->drpLimit < 4 || counts->ncons + 50 < before) st->drpLimit += 1;
  return mpre_log_pass(ctx, counts, "drp", 32, ctx->timeLimit, ctx->start, logFlag);
}

int mpre_pass_spd(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreDupState *st) {
  if (!(level & MIP_PRE_DUP) || st->sweepSuccess || st->lastPass == 5) return 0;
  int outcome = 0, any = 0;
  for (;;) {
    const int r = mprb_dual_reductions(ctx, counts, 0);
    if (r != 1) {
      // A later round that finds nothing must not hide an earlier success, so 0 becomes 1 once any
      // is set.
      outcome = r == 0 && any ? 1 : r;
      break;
    }
    any = 1;
    if (!(level & MIP_PRE_SIMPLE)) {
      outcome = 1;
      break;
    }
    const int c = mpre_core_reductions(ctx, counts);
    st->coreRuns += 1;
    // Only 1 or 2 from the core reductions starts another dual round. A 0 still ends as success,
    // since the dual pass had already changed the model.
    if (c != 1 && c != 2) {
      outcome = c == 0 ? 1 : c;
      break;
    }
  }
  if (outcome == 3 || outcome < 0) return outcome;
  if (outcome == 0) return 0;
  // Together with changed, this makes the next mpre_pass_dup rebuild the working model before it
  // searches for duplicates.
  st->refreshed = 0;
  st->lastPass = 5;
  st->changed = 1;
  st->sweepSuccess = 1;
  return mpre_log_pass(ctx, counts, "spd", 32, ctx->timeLimit, ctx->start, ctx->printLevel > 0);
}

// Returns 1 if some column moved and 0 if none did. A failed shift ends the loop at once, with
// earlier shifts left in place.
int mpre_shift_vub_partners(MipPresolveCtx *ctx) {
  int shifted = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] <= 0 || !mpre_col_reducible(ctx, j)) continue;
    const double l = ctx->lb[j];
    if (l == 0.0 || l < -10000.0) continue;
    // The bounded column of a two-entry inequality row with a binary.
    bool partner = false;
    double m = 0.0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      const int r = e.index;
      if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
      m = std::max(m, std::fabs(e.value));
      const int s = ctx->lp->rowSense[r];
      if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || ctx->lp->rowMatrix[r].size() != 2) continue;
      for (const MpreEntry &o : ctx->lp->rowMatrix[r])
        if (o.index != j && mpre_is_int(ctx, o.index) && ctx->lb[o.index] == 0.0 && ctx->ub[o.index] == 1.0)
          partner = true;
    }
    // Limits how far the shift can move a right-hand side: with l = 50, a largest coefficient of
    // 150 gives 7500 and passes, while 200 gives 10000 and does not.
    if (!partner || !(std::fabs(l) * m < 10000.0) || !(ctx->ub[j] < 10000.0)) continue;
    const double shift = mpre_is_int(ctx, j) ? static_cast<double>(ctx->ip->intLower[ctx->ip->colToInt[j]]) : l;
    if (pre_scale_shift_col(ctx, j, shift, 1.0) != 0) return MPRE_NO_MEMORY;
    shifted = 1;
  }
  return shifted;
}
