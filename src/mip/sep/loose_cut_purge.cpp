// The loose-cut purge of the Gomory pass at the root: inactive counted cuts far from
// tight at the LP point are deleted, the basis of the remaining rows is reloaded (a
// deleted inactive cut takes its basic slack with it, so the basis stays square), the
// records that follow pool positions are renumbered and the root is re-solved.
#include <algorithm>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/gomory.h"
#include "model/model.h"
#include "model/solution.h"

int tab_purge_loose_cuts(BnbContext *ctx, int *basisArea, int *listArea, int *cutLimit, int *status) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  int p = 0;
  pool_get_count(w, &p, nullptr);
  if (ctx->cut_node_depth != 0 || p == 0) return 0;
  int k = 0;
  if (!pool_select_loose_cuts(w, listArea, &k, std::max(m, n), 10, 0, ctx->node_lp.x, 0.1) || k == 0) return 0;
  int *colStat = basisArea, *rowStat = basisArea + n;
  // Without the basis the deletion still goes on, but no basis is loaded: the re-solve
  // then starts from scratch instead of from a status array that was never filled.
  const bool basisOk = KXgetBasis(w, colStat, rowStat) == 0 && mdl_lp_row_count(w) == m + p;
  std::vector<int> newPos(static_cast<size_t>(p), 0);
  constexpr int kDeleted = 2147483646;
  for (int q = 0; q < k; ++q) {
    const int c = listArea[q];
    if (c < 0 || c >= p) continue;
    newPos[c] = -1;
    if (basisOk) rowStat[m + c] = kDeleted;
    int flags = 0, nnz = 0;
    pool_get_cut(w, c, nullptr, &flags, nullptr, nullptr, &nnz, nullptr, nullptr, nullptr);
    if (flags & CUT_FLAG_COUNTED) {
      ctx->counted_cuts -= 1;
      ctx->counted_cut_nnz -= nnz;
    }
  }
  BbIpData &ip = ctx->ipdata;
  int q = 0;
  for (int c = 0; c < p; ++c) {
    if (newPos[c] < 0) continue;
    newPos[c] = q;
    if (basisOk) rowStat[m + q] = rowStat[m + c];
    if (ip.colToInt && n + m + c < ip.colMapCapacity && q != c)
      ip.colToInt[n + m + q] = ip.colToInt[n + m + c] >= 0 ? q : -1;
    ++q;
  }
  if (ip.colToInt)
    for (int c = q; c < p && n + m + c < ip.colMapCapacity; ++c) ip.colToInt[n + m + c] = -1;
  // References to a deleted cut are cleared; the others follow their cut.
  cut_renumber_obj_refs(ctx, newPos.data(), p);
  (void)pool_delete_cuts(w, k, listArea);
  ctx->cut_pool_deleted = 1;
  if (basisOk) (void)KXloadBasis(w, colStat, rowStat);
  ctx->cut_resolve_mode = 1;
  *status = cut_solve(ctx, 100);
  *cutLimit += k;
  return k;
}
