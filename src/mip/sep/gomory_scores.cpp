// Candidate scores of the Gomory pass and the tableau row of a basic variable: the
// fractional parts of the basic integer columns, the reduced-cost scores of set rows
// and of the columns in them, and one BTRAN that gives the row's multipliers.
#include <cmath>

#include "driver/analysis/basis_ops.h"
#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gomory.h"
#include "model/model.h"

// Solves one BTRAN for the unit vector of r1, or for the sum of two unit vectors when r2 is not
// negative, with the indices in ascending order. Below the root, multipliers of flagged rows and
// cuts are set to zero but stay in the list, so the count is unchanged and the pass filters them
// out. The score functions of this file work in sequence: rows are scored first from reduced
// costs, then a column sums the scores of its set rows.
int tab_btran_rows(BnbContext *ctx, int r1, int r2, int *count, int *rows, double *values) {
  int inIdx[2];
  double inVal[2] = {1.0, 1.0};
  int inCount = 1;
  if (r2 < 0) {
    inIdx[0] = r1;
  } else {
    inIdx[0] = r1 < r2 ? r1 : r2;
    inIdx[1] = r1 < r2 ? r2 : r1;
    inCount = 2;
  }
  const int rc = opt_btran_sparse(ctx->work_model, inCount, inIdx, inVal, count, rows, values);
  if (rc) return rc;
  if (ctx->cut_node_depth != 0) {
    const BbLpData &lp = ctx->lpdata;
    const int m = lp.nRows;
    for (int q = 0; q < *count; ++q) {
      const int i = rows[q];
      if (i >= m) {
        int state = 0, flags = 0;
        pool_get_cut(ctx->work_model, i - m, &state, &flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (state > 0 && (flags & CUT_FLAG_SKIP)) values[q] = 0.0;
      } else if (i >= 0 && (lp.rowFlags[i] & 0x80000u)) {
        values[q] = 0.0;
      }
    }
  }
  return 0;
}

// Nonbasic columns give 0. The sign is kept, so -1.2 gives -0.2.
void tab_int_frac_parts(const BnbContext *ctx, const double *x, const int *colStatus, float *out) {
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    out[k] = colStatus[j] < 0 ? 0.0f : static_cast<float>(x[j] - std::trunc(x[j]));
  }
}

void tab_row_activity_scores(const BnbContext *ctx, const CutWorkspace *work, const double *, const double *d,
                             double *out) {
  const BbLpData &lp = ctx->lpdata;
  for (int i = 0; i < lp.nRows; ++i) {
    out[i] = 0.0;
    const int cls = lp.rowClass[i];
    if (cls != 3 && cls != 15) continue;
    int c = 0;
    double S = 0.0;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      // Fixed columns count neither in the sum nor in the length.
      if (work->lb[j] == work->ub[j]) continue;
      ++c;
      S += std::fabs(d[j]);
    }
    // Up to five free columns the sum stands; longer rows are averaged. A sum of 3.5 stays 3.5
    // with 5 columns but drops to 0.5 with 6.
    out[i] = c <= 5 ? S : S / (c + 1);
  }
}

// rowScores must come from tab_row_activity_scores for the same rows; other row classes add
// nothing.
double tab_column_row_score(const BnbContext *ctx, int j, const double *rowScores) {
  const BbLpData &lp = ctx->lpdata;
  double s = 0.0;
  auto add = [&](int r) {
    const int cls = lp.rowClass[r];
    if (cls == 3 || cls == 15) s += rowScores[r];
  };
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[j])
      if (e.index >= 0 && e.index < lp.nRows) add(e.index);
    return s;
  }
  const KXmodel w = ctx->work_model;
  const int b = w->paiAcols[j];
  // The index range test keeps rowClass and rowScores within the model rows they cover.
  for (int q = b; q < b + w->panAcols[j]; ++q)
    if (w->paiArows[q] >= 0 && w->paiArows[q] < lp.nRows) add(w->paiArows[q]);
  return s;
}
