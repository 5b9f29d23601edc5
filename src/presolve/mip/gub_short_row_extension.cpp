// Set-row extension seeded by the columns of short set rows (those in the most rows
// last) and by the binaries that lie in very many set rows, for the calls of the
// set-row group in which the two-literal phase did not get to its star columns.  After
// an extension that changed something the step waits for the next pass loop.
#include <cstdlib>
#include <vector>

#include "presolve/mip/gub_star.h"

namespace {

int live_lits(const MipPresolveCtx *ctx, int r) {
  int k = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) k += e.value != 0.0 && ctx->colCount[e.index] >= 0;
  return k;
}

// Sorts the (column, count) pairs by count, largest first, and extends around them.
int extend_ranked(GubRun *R, std::vector<GubIntPair> *list, int maxlen) {
  MipPresolveCtx *ctx = R->ctx;
  if (list->size() >= 2) std::qsort(list->data(), list->size(), sizeof(GubIntPair), gub_cmp_second_desc);
  std::vector<int> cols;
  for (const GubIntPair &p : *list) cols.push_back(p.first);
  const int s = gub_set_row_extend(R, cols, maxlen, ctx->m, 10LL * R->counts->nnz);
  if (s < 0 || s > 2) return s;
  if (s) ctx->gubExtendPending = -1, R->changed = 1;
  return 0;
}

}  // namespace

int gub_short_row_extension(GubRun *R, bool reachedStars) {
  MipPresolveCtx *ctx = R->ctx;
  if (ctx->gubExtendPending < 1 || reachedStars) return 0;
  const int m = ctx->m, n = ctx->n;
  int shortRows = 0;
  for (int r = 0; r < m; ++r)
    if (gub_set_rho(R, r) != 0 && live_lits(ctx, r) <= 10) ++shortRows;
  ctx->gubExtendPending = 0;
  std::vector<int> index(static_cast<size_t>(n), 0);
  if (shortRows >= 10) {
    std::vector<GubIntPair> list;
    for (int r = 0; r < m; ++r) {
      if (gub_set_rho(R, r) == 0) continue;
      const int size = live_lits(ctx, r);
      if (size < 2 || size > 10) continue;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
        const int j = e.index;
        if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
        if (index[j] == 0) list.push_back({j, 0}), index[j] = static_cast<int>(list.size());
        ++list[static_cast<size_t>(index[j] - 1)].second;
      }
    }
    if (list.size() >= 2) {
      for (const GubIntPair &p : list) index[p.first] = 0;
      if (const int s = extend_ranked(R, &list, 50)) return s;
    }
  }
  // Heavy binaries: more than 50 live entries, 25 or more set rows of over three
  // literals.
  std::vector<GubIntPair> heavy;
  const BbIpData *ip = ctx->ip;
  for (int k = 0; k < ip->nIntCols; ++k) {
    const int j = ip->intCols[k];
    if (j < 0 || j >= n || ctx->colCount[j] <= 50 || !gub_is_binary(ctx, j)) continue;
    int c = 0, longest = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      if (e.value == 0.0 || gub_set_rho(R, e.index) == 0) continue;
      const int size = live_lits(ctx, e.index);
      if (size <= 3) continue;
      ++c;
      if (size > longest) longest = size;
    }
    if (c >= 25 && (index[j] == 0 || longest > 100)) heavy.push_back({j, c});
  }
  if (!heavy.empty()) return extend_ranked(R, &heavy, ctx->m);
  return 0;
}
