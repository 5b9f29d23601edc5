// Set rows that force all their columns: after the fixings of a probe a set row may be
// left with a right-hand side that only its smallest (or largest) activity meets, so
// every column sits at the bound that gives it; the columns are fixed and the row goes.
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/probe.h"

namespace {

// Column c fixed for good at v (0 or 1); its rows are reduced later.  1, or 3 when the
// undo record cannot grow.
int fix_at(ProbeState &S, int c, double v) {
  MipPresolveCtx *ctx = S.ctx;
  if (v > ctx->lb[c]) mpre_set_lb(ctx, c, v);
  if (v < ctx->ub[c]) mpre_set_ub(ctx, c, v);
  S.savedLb[c] = S.savedUb[c] = v;
  for (const MpreEntry &e : ctx->lp->colMatrix[c]) S.reduceRows.push_back(e.index);
  return pre_fix_col_value(ctx, S.rec, c, S.counts) ? 1 : 3;
}

}  // namespace

int mprb_forcing_set_row(ProbeState &S, int r) {
  MipPresolveCtx *ctx = S.ctx;
  const BbLpData *lp = ctx->lp;
  if (r < 0 || r >= ctx->m || mpre_row_removed(ctx, r) || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) return 0;
  const int cls = lp->rowClass[r];
  if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) return 0;
  const int s = lp->rowSense[r];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G && s != MPRE_SENSE_E) return 0;
  // The class may be older than the row: every live entry must still be a 0/1 column
  // with coefficient +1 or -1.
  int np = 0, nn = 0;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (!mprb_is01(ctx, e.index, ctx->lb, ctx->ub) || std::fabs(e.value) != 1.0) return 0;
    (e.value > 0 ? np : nn) += 1;
  }
  if (np + nn == 0) return 0;
  const double b = ctx->rhs[r], z = S.z;
  int toMin;
  if ((s == MPRE_SENSE_L || s == MPRE_SENSE_E) && nn + b <= z) toMin = 1;       // b at most the minimum -nn
  else if ((s == MPRE_SENSE_G || s == MPRE_SENSE_E) && np - b <= z) toMin = 0;  // b at least the maximum np
  else return 0;
  // The fixings edit r's entries: the live ones are copied first.
  std::vector<MpreEntry> live;
  live.reserve(static_cast<size_t>(np + nn));
  for (const MpreEntry &e : lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) live.push_back(e);
  for (const MpreEntry &e : live) {
    // The bound that gives the term its smallest (toMin) or largest value.
    const double v = (e.value > 0) == (toMin == 1) ? 0.0 : 1.0;
    if (fix_at(S, e.index, v) != 1) return 3;
  }
  // The fixings took the columns out of the row: what is left of the right-hand side
  // must be 0.
  if (std::fabs(ctx->rhs[r]) > S.ft) return -1;
  pre_remove_row(ctx, r, S.counts);
  return 1;
}

int mprb_forcing_set_rows_of(ProbeState &S, int j) {
  MipPresolveCtx *ctx = S.ctx;
  int changed = 0;
  // Fixings edit j's column: the walk goes over a copy (in the state's scratch).
  std::vector<MpreEntry> &rows = S.entryScratch;
  rows.assign(ctx->lp->colMatrix[j].begin(), ctx->lp->colMatrix[j].end());
  for (const MpreEntry &e : rows) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    mprb_fresh_row(ctx, e.index);
    const int f = mprb_forcing_set_row(S, e.index);
    if (f < 0 || f > 2) return f;
    if (f > 0) changed = 1;
    if (ctx->colCount[j] < 0) break;
  }
  return changed;
}
