// Coefficient edits of the working matrix: both copies, the live counts of the column
// and of the model, and the row's counters (flagged inexact) move together.
#include <algorithm>
#include <cmath>

#include "presolve/mip/mip_presolve.h"

namespace {

std::vector<MpreEntry>::iterator find_in(std::vector<MpreEntry> &list, int index) {
  return std::find_if(list.begin(), list.end(), [index](const MpreEntry &e) { return e.index == index; });
}

void insert_sorted(std::vector<MpreEntry> &list, int index, double v) {
  auto it = std::lower_bound(list.begin(), list.end(), index,
                             [](const MpreEntry &e, int t) { return e.index < t; });
  list.insert(it, MpreEntry{index, v});
}

}  // namespace

void mpre_set_coef(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j, double v) {
  BbLpData *lp = ctx->lp;
  auto &row = lp->rowMatrix[r];
  auto &col = lp->colMatrix[j];
  auto ri = find_in(row, j);
  const bool had = ri != row.end();
  if (v == 0.0) {
    if (!had) return;
    row.erase(ri);
    auto ci = find_in(col, r);
    if (ci != col.end()) col.erase(ci);
    if (ctx->colCount[j] > 0) ctx->colCount[j] -= 1;
    if (counts) counts->nnz -= 1;
  } else if (had) {
    ri->value = v;
    auto ci = find_in(col, r);
    if (ci != col.end()) ci->value = v;
    else insert_sorted(col, r, v);
  } else {
    insert_sorted(row, j, v);
    insert_sorted(col, r, v);
    if (ctx->colCount[j] >= 0) ctx->colCount[j] += 1;
    if (counts) counts->nnz += 1;
  }
  lp->rowFlags[r] |= BB_ROW_INEXACT;
}

void mpre_refresh_row(MipPresolveCtx *ctx, int r) {
  if (!ctx->lp->minCount.empty() && !mpre_row_removed(ctx, r))
    prop_activity_reset_row(ctx->lp, r, ctx->rhs.data(), ctx->colCount);
}

void mpre_set_sense(MipPresolveCtx *ctx, int r, int sense) {
  ctx->lp->rowSense[r] = sense;
  mpre_refresh_row(ctx, r);
}
