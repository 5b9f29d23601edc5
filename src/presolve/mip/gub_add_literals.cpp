// A set row takes the literals of a second set row whose columns carry a mark above a
// threshold (the columns whose literal clashes with every group of the first row).
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"

int gub_row_merge_marked_literals(MipPresolveCtx *ctx, int g, int k, int *marks, int *scratch,
                                  MipPresolveCounts *counts, int *changed, int threshold) {
  const auto &src = ctx->lp->rowMatrix[static_cast<size_t>(k)];
  const double sk = ctx->lp->rowClass[static_cast<size_t>(k)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
  const long long limit = static_cast<long long>(src.size()) + threshold;
  const auto &dst = ctx->lp->rowMatrix[static_cast<size_t>(g)];
  int n = 0;
  for (const MpreEntry &e : src) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[static_cast<size_t>(c)] < 0 || marks[c] <= limit) continue;
    bool inG = false;
    for (const MpreEntry &f : dst) inG = inG || f.index == c;
    if (inG) continue;
    scratch[n++] = e.value * sk > 0 ? c : -1 - c;
  }
  if (!gub_row_add_literals(ctx, g, nullptr, scratch, n, counts)) return 0;
  *changed = 1;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(g)]) marks[e.index] = 0;
  return 1;
}
