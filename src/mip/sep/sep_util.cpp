// Small helpers of the cut separators.
#include "mip/sep/sep_util.h"

#include "mip/bb_context.h"
#include "model/model.h"

double sep_row_rhs_less_fixed(const BnbContext *ctx, int r, const double *lb, const double *ub) {
  const BbLpData &lp = ctx->lpdata;
  // The working model's right-hand side: the root's coefficient strengthening edits it
  // (and the row) in place, while the record's copy keeps the loaded value.
  double b = ctx->work_model->padB[r];
  for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
    const int j = e.index;
    if (j < 0 || j >= lp.nCols || e.value == 0.0 || lb[j] != ub[j]) continue;
    b -= e.value * lb[j];
  }
  return b;
}
