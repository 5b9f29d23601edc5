// The set-row group routine of the 'sgs' step: after a refresh of the working data
// (row classes and activities), the dominated literals of set rows, the coefficient
// reductions of the binary rows, the column-scan passes and the two-literal phase
// (duplicate and complementary pairs, the star walk that merges two-literal rows into
// clique rows, the removal of the rows they cover, the set-row extension around the
// star columns), the extension around short set rows and heavy binaries, the
// sparsification by short equality set rows and the dominated columns of short set
// rows run in this order.
#include <new>

#include "presolve/mip/gub_star.h"

namespace {

// The two-literal phase adds rows; it keeps to models whose rows are all linear, so
// that every row of the reduced model is one of the working copy.
bool two_literal_phase_runs(const MipPresolveCtx *ctx) {
  return ctx->gubGroupPending && ctx->lp->nNonlinearRows == 0 && ctx->lp->nQuadTerms == 0;
}

int two_literal_phase(GubRun *R, bool *reachedStars) {
  GubStar S;
  int s = gub_two_literal_rows(R, &S);
  if (s == 0 && !S.stars.empty()) s = gub_star_walk(R, &S);
  if (s == 0 && S.edgeRows >= 3) s = gub_star_followup(R, &S);
  *reachedStars = S.reachedStars != 0;
  return s;
}

}  // namespace

int gub_set_row_groups(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh) {
  if (!ctx || !ctx->lp || !ctx->ip || ctx->lp->minCount.empty()) return MPRE_NONE;
  try {
    if (refresh) {
      if (const int r = gub_refresh(ctx)) return r;
    }
    GubRun R;
    gub_run_init(&R, ctx, counts);
    R.edges = ctx->gubEdges;
    int s = gub_dominated_literals(&R);
    if (s == 0) s = gub_row_class_sweep(&R);
    if (s == 0) s = gub_scan_passes(&R);
    bool reachedStars = false;
    if (s == 0 && two_literal_phase_runs(ctx)) s = two_literal_phase(&R, &reachedStars);
    if (s == 0) s = gub_short_row_extension(&R, reachedStars);
    if (s == 0) s = gub_sparsify(&R);
    if (s == 0) {
      const int d = gub_dominated_set_cols(&R);
      if (d < 0 || d > 2) s = d;
    }
    if (s < 0 || s > 2) return s;
    ctx->gubEdges = 0;
    return R.changed ? MPRE_REDUCED : MPRE_NONE;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
