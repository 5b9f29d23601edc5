// The set-row group routine of the 'sgs' step: after a refresh of the working data
// (row classes and activities), the dominated literals of set rows, the coefficient
// reductions of the binary rows and the column-scan passes run in this order.  The
// stages that merge two-literal rows into cliques, extend set rows and sparsify rows
// by short equality set rows are not part of it yet.
#include <new>

#include "presolve/mip/gub.h"

int gub_set_row_groups(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh) {
  if (!ctx || !ctx->lp || !ctx->ip || ctx->lp->minCount.empty()) return MPRE_NONE;
  try {
    if (refresh) {
      int infeasible = 0;
      if (mpre_refresh_working_model(ctx, &infeasible) != 0) return MPRE_NO_MEMORY;
      if (infeasible) return MPRE_INFEASIBLE;
    }
    GubRun R;
    gub_run_init(&R, ctx, counts);
    R.edges = ctx->gubEdges;
    int s = gub_dominated_literals(&R);
    if (s == 0) s = gub_row_class_sweep(&R);
    if (s == 0) s = gub_scan_passes(&R);
    if (s < 0 || s > 2) return s;
    ctx->gubEdges = 0;
    return R.changed ? MPRE_REDUCED : MPRE_NONE;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
