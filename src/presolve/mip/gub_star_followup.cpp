// The end of the two-literal phase of the set-row group routine: the two-literal rows
// that the clique rows cover are removed, each clique row absorbs the set rows it
// contains (again while it grows), the star columns seed the set-row extension (those
// in the most and longest set rows last), and the phase is switched off for the rest of
// the presolve run when no clique was even tried.
#include <cstdlib>

#include "presolve/mip/gub_star.h"

namespace {

// The star columns still present, ranked by the total size of their set rows (largest
// first), extended from the last.
int extend_stars(GubRun *R, GubStar *S) {
  MipPresolveCtx *ctx = R->ctx;
  std::vector<GubIntPair> ranked;
  for (const GubIntPair &sp : S->stars) {
    const int c = sp.first;
    if (ctx->colCount[c] < 0) continue;
    int score = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[c]) {
      if (e.value == 0.0 || gub_set_rho(R, e.index) == 0) continue;
      for (const MpreEntry &f : ctx->lp->rowMatrix[e.index]) score += f.value != 0.0 && ctx->colCount[f.index] >= 0;
    }
    ranked.push_back({c, score});
  }
  if (ranked.size() >= 2) std::qsort(ranked.data(), ranked.size(), sizeof(GubIntPair), gub_cmp_second_desc);
  std::vector<int> cols;
  for (const GubIntPair &p : ranked) cols.push_back(p.first);
  const int s = gub_set_row_extend(R, cols, 50, S->m0, 100LL * R->counts->nnz);
  return s < 0 || s > 2 ? s : 0;
}

}  // namespace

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
  } else {
    if (!S->attempted) ctx->gubGroupPending = 0;
    return 0;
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
  if (const int s = extend_stars(R, S)) return s;
  if (!S->attempted) ctx->gubGroupPending = 0;
  return 0;
}
