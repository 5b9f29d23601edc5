// The implication list of the node cut passes, taken from the root's variable lower
// bounds.
#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "runtime/mem.h"

// The root's variable lower bounds x_B >= coef * x_A with a plain literal become the
// implication list of the node cut passes (the old list goes).  The workspace's
// bounds at the root are the tree-wide ones, so the relations hold at every node.
void cut_keep_root_implications(BnbContext *ctx, const CutWorkspace *work) {
  mem_free(&ctx->cut_impl_list);
  ctx->cut_n_impl = 0;
  const int n = ctx->lpdata.nCols;
  if (!work->vlbCoef || !work->vlbLiteral) return;
  int count = 0;
  for (int j = 0; j < n; ++j)
    if (work->vlbCoef[j] > 0.0 && work->vlbLiteral[j] >= 1 && work->vlbLiteral[j] <= n &&
        work->vlbLiteral[j] - 1 != j)
      ++count;
  if (count == 0) return;
  static_assert(sizeof(BnbContext::CutImplication) % 8 == 0, "records of whole words");
  void *block = nullptr;
  if (mem_calloc_words(&block, static_cast<mem_count_t>(count) * (sizeof(BnbContext::CutImplication) / 8))) return;
  auto *list = static_cast<BnbContext::CutImplication *>(block);
  int e = 0;
  for (int j = 0; j < n; ++j) {
    const int t = work->vlbLiteral[j];
    if (!(work->vlbCoef[j] > 0.0) || t < 1 || t > n || t - 1 == j) continue;
    list[e].colA = t - 1;
    list[e].colB = j;
    list[e].reserved = 0;
    list[e].coef = work->vlbCoef[j];
    ++e;
  }
  ctx->cut_impl_list = list;
  ctx->cut_n_impl = count;
}
