// The row-class sweep of the set-row group routine: every row mark cleared, rows of
// class 23 get their one non-unit coefficient reduced and rows of class 2 are
// tightened for as long as the tightening changes them.
#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

int gub_row_class_sweep(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  for (int i = 0; i < ctx->m; ++i) {
    R->rowMark[i] = 0;
    if (lp->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    const int cls = lp->rowClass[i];
    if (cls != ROWCLASS_BIN_ONE_BIG && cls != ROWCLASS_BIN_KNAP) continue;
    // Both routines read the row as one over binaries; a row that reductions changed
    // since its class was given is checked again.
    if (!gub_row_all_binary(ctx, i)) continue;
    if (cls == ROWCLASS_BIN_ONE_BIG) {
      if (gub_single_coef_reduce(ctx, R->counts, i)) R->changed = 1;
      continue;
    }
    // Each change cuts a coefficient, fixes a column or rewrites the row into a form
    // that the next call leaves alone, so the repetition ends; the cap is a guard.
    for (int rep = 0; rep < 50 && !mpre_row_removed(ctx, i); ++rep) {
      const int t = gub_row_coef_tighten(ctx, R->counts, i, &R->fixedList);
      if (t < 0 || t > 2) return t;
      if (t == 0) break;
      R->changed = 1;
    }
  }
  R->fixedList.clear();
  return 0;
}
