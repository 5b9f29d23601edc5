// Row edits of the conflict-graph pair step: a row cut down to two of its columns, a
// row rewritten as a two-literal set row and one column's literal added to several set
// rows.  Every edit goes into both matrix copies at once and flags
// the row's activity counters for recomputation.
#include <cstdlib>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/dup.h"
#include "presolve/mip/gub.h"

namespace {

// Every live entry of row i outside columns a and b leaves the row; a complemented
// literal (v m < 0) first moves its coefficient into the right-hand side.
void drop_others(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i, int a, int b, double m) {
  const std::vector<MpreEntry> row = ctx->lp->rowMatrix[static_cast<size_t>(i)];
  for (const MpreEntry &e : row) {
    if (e.index == a || e.index == b) continue;
    if (e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0 && e.value * m < 0)
      ctx->rhs[static_cast<size_t>(i)] -= e.value;
    mpre_set_coef(ctx, counts, i, e.index, 0.0);
  }
}

}  // namespace

int gub_row_keep_pair(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, int a, int b, double m) {
  drop_others(ctx, counts, row, a, b, m);
  return static_cast<int>(ctx->lp->rowMatrix[static_cast<size_t>(row)].size());
}

void gub_row_make_pair_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, int a, int b, double va,
                           double vb, double rhs) {
  // The other entries go at their value 0: the row is replaced, not implied.
  const std::vector<MpreEntry> old = ctx->lp->rowMatrix[static_cast<size_t>(row)];
  for (const MpreEntry &e : old)
    if (e.index != a && e.index != b) mpre_set_coef(ctx, counts, row, e.index, 0.0);
  mpre_set_coef(ctx, counts, row, a, va);
  mpre_set_coef(ctx, counts, row, b, vb);
  ctx->rhs[static_cast<size_t>(row)] = rhs;
  ctx->lp->rowSense[static_cast<size_t>(row)] = MPRE_SENSE_L;
  ctx->lp->rowClass[static_cast<size_t>(row)] = ROWCLASS_SETPACK;
  ctx->lp->rowFlags[static_cast<size_t>(row)] |= BB_ROW_INEXACT;
}

int gub_setrows_add_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int col, int count, int *rows) {
  if (count <= 0 || col < 0 || col >= ctx->n || ctx->colCount[static_cast<size_t>(col)] < 0) return 0;
  std::qsort(rows, static_cast<size_t>(count), sizeof(int), mprb_cmp_literal_abs);
  int added = 0;
  for (int k = 0; k < count; ++k) {
    const int i = rows[k] >= 0 ? rows[k] : -1 - rows[k];
    // Only rows that are still set rows in their literal form and lack the column.
    if (i < 0 || i >= ctx->m || gub_set_row_orientation(ctx, i) == 0) continue;
    int lit = rows[k] >= 0 ? col : -1 - col;
    added |= gub_row_add_literals(ctx, i, nullptr, &lit, 1, counts);
  }
  return added;
}
