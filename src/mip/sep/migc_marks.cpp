// Implication marks of a binary: what fixing it at 1 or at 0 forces on the other
// columns, read from the set-like rows that contain it and from the conflict graph.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/cuts/cgraph.h"
#include "mip/sep/migc.h"
#include "model/model.h"

// Resets just the entries of this row, so the cost follows the row's length and not the model's
// size. Slacks of pool cuts, at n + m and above, have no mark.
void migc_clear_marks(const BnbContext *ctx, int nnz, const int *indices, int *cm, int *rm) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    if (c < n) cm[c] = 0;
    else if (rm && c - n < m) rm[c - n] = 0;
  }
}

// In cm, 1 and -1 mean that b = 1 forces the column to 0 or to 1; 2 and -2 mean the same for b =
// 0. So x_b + x_k <= 1 marks k with 1, and x_k - x_b <= 0 marks it with 2. A later write replaces
// an earlier one, so graph marks override row marks.
void migc_implication_marks(int b, const BnbContext *ctx, const double *lb, const double *ub, int *cm, int *rm) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (b < 0 || b >= n) return;
  auto row = [&](int r, double arb) {
    if (r < 0 || r >= m || r >= static_cast<int>(lp.rowMatrix.size())) return;
    const int cls = r < static_cast<int>(lp.rowClass.size()) ? lp.rowClass[r] : 0;
    const double s = cls == 15 || lp.rowSense[r] < 0 ? -1.0 : 1.0;
    const bool neg = s * arb <= 0.0;
    if (cls != 3 && cls != 6 && cls != 15) return;
    // In a row such as x_b + x_c + 2 x_k <= 2, b = 1 forces k to 0 but leaves c free. Only the
    // larger coefficients are marked then, and the row itself gets no mark.
    const bool bigOnly = cls == 6 && std::fabs(arb) == 1.0;
    if (!bigOnly && rm) rm[r] = neg ? 2 : 1;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int k = e.index;
      if (k == b || k < 0 || k >= n || e.value == 0.0) continue;
      if (bigOnly && !(std::fabs(e.value) > 1.5)) continue;
      const double v = s * e.value;
      cm[k] = v < 0.0 ? (neg ? -2 : -1) : (neg ? 2 : 1);
    }
  };
  if (lp.colMatrixReady && b < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[b])
      if (e.value != 0.0) row(e.index, e.value);
  } else if (ctx->work_model && b < ctx->work_model->nVars) {
    const KXmodel w = ctx->work_model;
    for (int q = w->paiAcols[b]; q < w->paiAcols[b] + w->panAcols[b]; ++q)
      if (w->padAcoef[q] != 0.0) row(w->paiArows[q], w->padAcoef[q]);
  }
  const ConflictGraph *g = ctx->conflict_graph;
  if (!g) return;
  auto unit = [&](int t) { return lb[t] == 0.0 && ub[t] == 1.0; };
  for (int side = 0; side < 2; ++side) {
    const int lit = side == 0 ? b : b + n;
    int slot = -1;
    const int *next = nullptr, *target = nullptr;
    cgraph_raw_access(g, lit, &slot, &next, &target);
    for (int guard = 0; slot >= 0 && guard < 1000000; ++guard, slot = next[slot]) {
      const int t = target[slot];
      if (t < 0 || t >= 2 * n) continue;
      if (t < n) {
        if (unit(t)) cm[t] = side == 0 ? 1 : 2;
      } else if (unit(t - n)) {
        // An edge means that its two literals cannot both hold, and t >= n stands for column t - n
        // at 0, so this neighbour is forced to 1.
        cm[t - n] = side == 0 ? -1 : -2;
      }
    }
  }
}
