// The separator row lists: plant-location rows (class 6), disaggregation rows
// (classes 7, 19, 27, and 20 with a zero right-hand side) and ONEBIN rows (classes 8,
// 21, and 20 otherwise), in increasing row order, in one block.
#include "mip/cuts/row_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// 1 plant-location, 2 disaggregation, 3 ONEBIN, 0 none.
int list_of(const BbLpData *lp, int i) {
  const int c = lp->rowClass[i];
  if (c == 6) return 1;
  if (c == 7 || c == 19 || c == 27) return 2;
  if (c == 8 || c == 21) return 3;
  if (c == 20) {
    // The model's right-hand side, which the root's reductions keep in step with the
    // row; the record's copy keeps the loaded value.
    const double b = lp->model                          ? lp->model->padB[i]
                     : static_cast<int>(lp->rhs.size()) > i ? lp->rhs[i]
                                                          : 0.0;
    return std::fabs(b) < 1e-10 ? 2 : 3;
  }
  return 0;
}

}  // namespace

int cut_rowlists_build(CutRowLists *lists, const BbLpData *lp) {
  std::memset(lists, 0, sizeof *lists);
  const int m = std::min<int>(lp->nRows, static_cast<int>(lp->rowClass.size()));
  for (int i = 0; i < m; ++i) {
    switch (list_of(lp, i)) {
      case 1: ++lists->planlocCount; break;
      case 2: ++lists->disaggCount; break;
      case 3: ++lists->onebinCount; break;
      default: break;
    }
  }
  const int total = 2 * lists->planlocCount + 2 * lists->disaggCount + lists->onebinCount;
  if (total == 0) return 0;
  int *block = nullptr;
  if (mem_calloc_ints(&block, total, MEM_HERE) != 0) {
    std::memset(lists, 0, sizeof *lists);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  lists->planlocRows = block;
  lists->disaggRows = block + 2 * lists->planlocCount;
  lists->onebinRows = lists->disaggRows + 2 * lists->disaggCount;
  int a = 0, b = 0, c = 0;
  for (int i = 0; i < m; ++i) {
    switch (list_of(lp, i)) {
      case 1: lists->planlocRows[2 * a++] = i; break;
      case 2: lists->disaggRows[2 * b++] = i; break;
      case 3: lists->onebinRows[c++] = i; break;
      default: break;
    }
  }
  return 0;
}

void cut_rowlists_free(CutRowLists *lists) {
  if (!lists) return;
  mem_free(&lists->planlocRows);
  std::memset(lists, 0, sizeof *lists);
}

void pool_class_rows_free(BnbContext *ctx) {
  cut_rowlists_free(&ctx->cut_rows);
  mem_free(&ctx->cut_groups.rowGroups);
  std::memset(&ctx->cut_groups, 0, sizeof ctx->cut_groups);
}
