// Slack columns between the pass rounds: inequality rows become equalities over an
// appended continuous slack, so that a follow-up run of the pass loop can use them as
// equalities (substitutions, equality pairs).  'sp2' takes back the slacks that are
// still plain singletons afterwards.
#include "mip/prop/row_class.h"
#include "presolve/mip/mip_presolve.h"

namespace {

// Classes of rows that get a slack even when all their columns are integer.
bool slack_class(int c) {
  switch (c) {
    case ROWCLASS_CONT: case ROWCLASS_CONT_UNIFORM: case ROWCLASS_MIXED: case ROWCLASS_INT_CONT_MULTI:
    case ROWCLASS_VARBOUND: case ROWCLASS_MIXED_BIN: case ROWCLASS_FORCING_BIN: case 21:
    case ROWCLASS_SWITCH_LOOSE: case ROWCLASS_SWITCH: case ROWCLASS_SWITCH_TIGHT:
      return true;
    default:
      return false;
  }
}

}  // namespace

int mpre_add_slack_columns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int allowClass12) {
  BbLpData *lp = ctx->lp;
  int added = 0;
  for (int r = 0; r < ctx->m; ++r) {
    if (lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    const int s = lp->rowSense[r];
    if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) continue;
    int live = 0, onInt = 0;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      ++live;
      onInt += mpre_is_int(ctx, e.index);
    }
    const int cls = lp->rowClass[r];
    if (!slack_class(cls) && onInt == live) continue;
    if (live < 2 || cls == ROWCLASS_SWITCH || cls == ROWCLASS_SWITCH_TIGHT) continue;
    if (cls == ROWCLASS_VARBOUND && !allowClass12) continue;
    if (mpre_append_column(ctx, counts, r, s == MPRE_SENSE_L ? 1.0 : -1.0, 0.0, 1e30) < 0) break;
    mpre_set_sense(ctx, r, MPRE_SENSE_E);
    lp->rowFlags[r] |= BB_ROW_INEXACT;
    ++added;
  }
  return added > 0 ? 1 : 0;
}
