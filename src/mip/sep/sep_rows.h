// The model rows of a column, as the cut separators walk them.
#pragma once

#include "mip/bb_context.h"
#include "mip/prop/bb_lpdata.h"
#include "model/model.h"

// Calls f(r) for every model row r in which column j has a nonzero: from the column
// copy of the row-activity record when it is built, else from the working model.
template <typename F>
void sep_rows_of_column(const BnbContext *ctx, int j, F f) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[j])
      if (e.index >= 0 && e.index < lp.nRows && e.value != 0.0) f(e.index);
    return;
  }
  const KXmodel w = ctx->work_model;
  if (!w || j >= w->nVars) return;
  const int b = w->paiAcols[j];
  for (int q = b; q < b + w->panAcols[j]; ++q)
    if (w->paiArows[q] >= 0 && w->paiArows[q] < lp.nRows && w->padAcoef[q] != 0.0) f(w->paiArows[q]);
}
