// Slack columns of presolve: the 'ini' pass turns every linear inequality row into an
// equality with an explicit slack column, and the 'end' pass takes back the slacks
// whose bound on one side their row implies, restoring the inequality.
#include <cmath>

#include "presolve/presolve_ctx.h"
#include "model/row_infinity.h"

namespace {

constexpr int kSenseL = 1, kSenseG = -1;

}  // namespace

bool pre_add_row_slack(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                       int i) {
  BbLpData *w = ctx->work;
  const char t = prop_row_type(w, i);
  const int s = w->nCols;
  int *ip = pre_stack_push_ints(record, 4);
  if (!ip) return false;
  ip[0] = t == 'L' ? kSenseL : kSenseG;
  ip[1] = i;
  ip[2] = s;
  ip[3] = LPU_SLACK_ADDED;
  if (pre_has_basis(ctx)) {
    // A basic row hands its status to its slack.
    ctx->colBasis[s] = ctx->rowBasis[i] >= 0 ? ctx->rowBasis[i] : -1;
    if (ctx->rowBasis[i] >= 0) ctx->rowBasis[i] = -1;
  }
  w->colMatrix.push_back({{i, t == 'L' ? 1.0 : -1.0}});
  ctx->colCount[s] = 1;
  ctx->cost[s] = 0.0;
  ctx->lb[s] = 0.0;
  ctx->ub[s] = BB_INF;
  ctx->rowSlack[i] = s + 1;
  ctx->slackRow[s] = i + 1;
  prop_set_row_type(w, i, 'E');
  w->rowFlags[i] |= BB_ROW_INEXACT;
  w->nCols += 1;
  w->addedCols += 1;
  counts->cols += 1;
  counts->nnz += 1;
  return true;
}

int pre_add_slacks(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts) {
  BbLpData *w = ctx->work;
  pre_compact_matrices(ctx);
  int made = 0;
  for (int i = 0; i < w->nRows; ++i) {
    if (!pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    const char t = prop_row_type(w, i);
    if (t != 'L' && t != 'G') continue;
    // A row whose right-hand side lies at the infinity on its open side is removed as
    // a free row (pre_pass_loop); a slack would turn it into a finite equality.
    if (mdl_rhs_at_infinity(t, ctx->rhs[i], mdl_numeric_infinity(ctx->model)) > 0) continue;
    if (w->addedCols >= w->extraCols) break;
    if (!pre_add_row_slack(ctx, record, counts, i)) return PRE_R_NOMEM;
    ++made;
  }
  pre_rebuild_rows(ctx);
  return made > 0 ? PRE_R_CHANGED : PRE_R_NONE;
}

int pre_end_pass(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts) {
  BbLpData *w = ctx->work;
  pre_compact_matrices(ctx);
  int removed = 0;
  for (int s = w->nModelCols; s < w->nCols; ++s) {
    if (ctx->colCount[s] != 1 || ctx->cost[s] != 0.0) continue;
    int r = -1;
    double a = 0.0;
    for (const BbEntry &e : w->colMatrix[s])
      if (e.value != 0.0 && pre_row_live(ctx, e.index)) {
        r = e.index;
        a = e.value;
        break;
      }
    if (r < 0 || prop_row_type(w, r) != 'E' || (w->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    prop_activity_reset_row(w, r, ctx->rhs.data(), ctx->colCount);
    const double ls = ctx->lb[s], us = ctx->ub[s];
    const BbRowRest rest = prop_row_activity_remove(w, r, a, ls, us);
    const bool lowImp = ls <= -BB_ACT_INF || (a > 0.0 && rest.maxComplete && ls <= rest.maxResidual / a) ||
                        (a < 0.0 && rest.minComplete && ls <= rest.minResidual / a);
    const bool upImp = us >= BB_ACT_INF || (a < 0.0 && rest.maxComplete && rest.maxResidual / a <= us) ||
                       (a > 0.0 && rest.minComplete && rest.minResidual / a <= us);
    if (!((lowImp && us < 1e8) || (upImp && ls > -1e8))) continue;
    double v;
    char sense;
    if (ls <= -BB_ACT_INF || !upImp) {
      v = us;
      sense = a < 0.0 ? 'L' : 'G';
    } else {
      v = ls;
      sense = a >= 0.0 ? 'L' : 'G';
    }
    int *ip = pre_stack_push_ints(record, 4);
    if (!ip) return PRE_R_NOMEM;
    double *rp = pre_stack_push_reals(record, 2);
    if (!rp) {
      record->intTop -= 4;
      return PRE_R_NOMEM;
    }
    ip[0] = sense == 'L' ? kSenseL : kSenseG;
    ip[1] = r;
    ip[2] = s;
    ip[3] = LPU_SLACK_REMOVED;
    if (pre_has_basis(ctx)) ctx->rowBasis[r] = ctx->colBasis[s] >= 0 ? 0 : -1;
    rp[0] = a;
    rp[1] = v;
    ctx->rhs[r] -= a * v;
    prop_set_row_type(w, r, sense);
    w->rowFlags[r] |= BB_ROW_INEXACT;
    ctx->lb[s] = ctx->ub[s] = v;
    ctx->colCount[s] = -1;
    counts->cols -= 1;
    counts->nnz -= 1;
    ++removed;
  }
  if (removed) pre_compact_matrices(ctx);
  return removed ? PRE_R_CHANGED : PRE_R_NONE;
}
