// The end of the two-literal phase of the set-row group routine: the two-literal rows
// that the clique rows cover are removed, each clique row absorbs the set rows it
// contains (again while it grows), and the phase is switched off for the rest of the
// presolve run when no clique was even tried.
#include "presolve/mip/gub_star.h"

int gub_star_followup(GubRun *R, GubStar *S) {
  MipPresolveCtx *ctx = R->ctx;
  if (!S->removal.empty()) {
    for (int r : S->removal) {
      S->listed[r] = 0;
      pre_remove_row(ctx, r, R->counts);  // passes over a row removed meanwhile
      gub_edge_clear(S, r);
    }
    S->removal.clear();
    R->changed = 1;
  }
  std::vector<int> cnt(static_cast<size_t>(ctx->m), 0);
  for (int r = ctx->m - S->newRows; S->newRows > 0 && r < ctx->m; ++r) {
    for (;;) {
      if (mpre_row_removed(ctx, r) || gub_set_row_orientation(ctx, r) == 0) break;
      const size_t before = ctx->lp->rowMatrix[r].size();
      const int s = gub_set_row_subsume(R, r, &cnt);
      if (s < 0 || s > 2) return s;
      if (mpre_row_removed(ctx, r) || ctx->lp->rowMatrix[r].size() <= before) break;
    }
  }
  if (!S->attempted) ctx->gubGroupPending = 0;
  return 0;
}
