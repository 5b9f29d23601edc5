// Coefficient edits of the working matrix: both copies, the live counts of the column
// and of the model, and the row's counters (flagged inexact) move together.
#include <algorithm>
#include <cmath>

#include "presolve/mip/mip_presolve.h"

namespace {

// Linear scan, so it does not rely on the list being sorted, unlike insert_sorted.
std::vector<MpreEntry>::iterator find_in(std::vector<MpreEntry> &list, int index) {
  return std::find_if(list.begin(), list.end(), [index](const MpreEntry &e) { return e.index == index; });
}

void insert_sorted(std::vector<MpreEntry> &list, int index, double v) {
  auto it = std::lower_bound(list.begin(), list.end(), index,
                             [](const MpreEntry &e, int t) { return e.index < t; });
  list.insert(it, MpreEntry{index, v});
}

}  // namespace

// Writing zero to an absent entry returns before the row is flagged, since nothing changed.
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
    // The guard keeps the count from dropping below zero, because a negative count means a removed
    // column.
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

// Does nothing while the activity counters are not allocated or when the row is removed.
void mpre_refresh_row(MipPresolveCtx *ctx, int r) {
  if (!ctx->lp->minCount.empty() && !mpre_row_removed(ctx, r))
    prop_activity_reset_row(ctx->lp, r, ctx->rhs.data(), ctx->colCount);
}

void mpre_set_sense(MipPresolveCtx *ctx, int r, int sense) {
  ctx->lp->rowSense[r] = sense;
  mpre_refresh_row(ctx, r);
}

int mpre_append_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double coef, double lb, double ub) {
  BbLpData *lp = ctx->lp;
  const int j = ctx->n;
  // Indices stop at nL + XC - 1: with nL = 10 and XC = 3, columns 10 to 12 fit and the next call
  // returns -1. The capacity test also keeps push_back from reallocating colMatrix, which would
  // invalidate references to its columns. Nothing has been modified when -1 is returned.
  if (j >= ctx->nL + ctx->XC || static_cast<size_t>(j) != lp->colMatrix.size() ||
      lp->colMatrix.size() >= lp->colMatrix.capacity() || lp->nCols != j)
    return -1;
  lp->colMatrix.push_back({MpreEntry{row, coef}});
  // j exceeds every existing column index, so appending keeps the row in index order.
  lp->rowMatrix[row].push_back(MpreEntry{j, coef});
  ctx->lb[j] = lb;
  ctx->ub[j] = ub;
  ctx->cost[j] = 0.0;
  ctx->colCount[j] = 1;
  ctx->impliedInt[j] = 0;
  ctx->isBinary[j] = 0;
  ctx->colInfo[j] = MpreColInfo{{0u, 0u, 0u}};
  if (static_cast<size_t>(j) < lp->colFlags.size()) lp->colFlags[j] = 0;
  if (static_cast<size_t>(j) < lp->colClass.size()) lp->colClass[j] = 0;
  // The integer map holds the row slacks' marks behind the columns; they move up by one
  // and are set again when the rows are classified next.
  BbIpData *ip = ctx->ip;
  // With j = 5 and m = 3 this clears slots 5 to 8: the old slack marks 5 to 7 and the shifted
  // range 6 to 8. Slot j at -1 also makes the new column continuous.
  if (ip && ip->colToInt)
    for (int t = j; t < ip->colMapCapacity && t <= j + ctx->m; ++t) ip->colToInt[t] = -1;
  ctx->n += 1;
  lp->nCols += 1;
  lp->addedCols += 1;
  if (counts) counts->nvars += 1, counts->nnz += 1;
  lp->rowFlags[row] |= BB_ROW_INEXACT;
  ctx->rebuild = 1;
  return j;
}
