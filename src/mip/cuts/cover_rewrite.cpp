// Knapsack cover rewrite of a cut in its >= form.  With z the distance of each column
// from the bound at which it adds least (x - lb for a > 0, ub - x for a < 0), the cut
// reads sum |a| z >= g.  When the entries dropped here can add at most gapLess < g
// together, some kept entry must have z >= 1 (the columns are integral), so the kept
// entries with unit coefficients form a valid cut: sum z >= 1.
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/integral_entry.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"

int cut_knapsack_cover_rewrite(int nnz, double *values, const double *x, const double *,
                               const double *ranges, double *rhsOut, const int *indices,
                               BnbContext *ctx, CutWorkspace *work, double gap, double gapLess,
                               double, double, double minDistance) {
  if (nnz <= 0 || !values || !x || !rhsOut || !indices || !ctx || !work || !(gapLess < gap))
    return 0;
  const int n = ctx->lpdata.nCols;
  std::vector<double> range(static_cast<size_t>(nnz), 0.0), dist(static_cast<size_t>(nnz), 0.0);
  std::vector<char> drop(static_cast<size_t>(nnz), 0), big(static_cast<size_t>(nnz), 0);
  int live = 0;
  for (int i = 0; i < nnz; ++i) {
    const double a = values[i];
    if (!(std::fabs(a) > 1e-10)) continue;
    const int j = indices[i];
    // Only integral structural columns: the argument needs z integral.
    if (j < 0 || j >= n) return 0;
    range[i] = ranges ? ranges[i] : work->ub[j] - work->lb[j];
    if (!cut_entry_integral(ctx, n, j, work->lb[j], range[i])) return 0;
    ++live;
    if (a < 0 && !(range[i] < 1e8)) return 0;  // the cut's gap would not be finite
    const double moved = x[j] - work->lb[j];
    dist[i] = a > 0 ? moved : range[i] - moved;
    big[i] = std::fabs(a) >= gap;
  }
  if (live == 0) return 0;
  // Whether the context asks to keep an entry that sits at its bound in the cover.
  auto kept = [&](int i) {
    if (dist[i] > 0.0) return false;
    if (ctx->cover_keep_flag) return true;
    return ctx->cover_keep_value && ctx->cover_keep_value[indices[i]] > 1e-6;
  };
  double sum = 0.0;
  auto open = [&](int i) { return std::fabs(values[i]) > 1e-10 && !big[i] && !drop[i]; };
  // 1: entries away from their bound.
  for (int i = 0; i < nnz; ++i) {
    if (!open(i) || !(dist[i] > minDistance)) continue;
    const double wgt = std::fabs(values[i]) * range[i];
    if (sum + wgt <= gapLess) {
      drop[i] = 1;
      sum += wgt;
    }
  }
  // 2: the rest that cannot close the gap alone.
  for (int i = 0; i < nnz; ++i) {
    if (!open(i) || !(std::fabs(values[i]) <= gapLess) || kept(i)) continue;
    const double wgt = std::fabs(values[i]) * range[i];
    if (sum + wgt < gapLess) {
      drop[i] = 1;
      sum += wgt;
    }
  }
  // 3: unit-range entries that still fit.
  for (int i = 0; i < nnz; ++i) {
    if (!open(i) || range[i] != 1.0 || kept(i)) continue;
    const double wgt = std::fabs(values[i]);
    if (sum + wgt <= gapLess) {
      drop[i] = 1;
      sum += wgt;
    }
  }
  int remaining = 0;
  for (int i = 0; i < nnz; ++i)
    if (std::fabs(values[i]) > 1e-10 && !drop[i]) ++remaining;
  if (remaining == 0) return 0;
  double b = 1.0;
  for (int i = 0; i < nnz; ++i) {
    if (!(std::fabs(values[i]) > 1e-10) || drop[i]) {
      values[i] = 0.0;
      continue;
    }
    values[i] = values[i] > 0 ? 1.0 : -1.0;
    if (values[i] < 0) b -= range[i];
  }
  if (!ranges)
    for (int i = 0; i < nnz; ++i) {
      const double l = work->lb[indices[i]];
      if (values[i] != 0.0 && l != 0.0) b += values[i] * l;
    }
  *rhsOut = b;
  return 1;
}
