// Column substitution through equality set rows of two binaries: x_f + x_s = 1 (or a
// form of it with complements) makes x_s = beta - rho x_f, so s goes into f's place in
// its other rows and the objective and leaves with the row.  A row is refused when a
// coefficient of f that the substitution produces in another row would be negative
// or tiny.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/dual_set_rows.h"

namespace {
// Row q takes row r times -(a_qj / a_rj): j leaves q.
void substitute(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j, double a, int q, double aq) {
  const double f = aq / a, ztol = mpre_zero_tol(ctx);
  const std::vector<MpreEntry> pivotRow = ctx->lp->rowMatrix[r];
  for (const MpreEntry &e : pivotRow) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (e.index == j) {
      mpre_set_coef(ctx, counts, q, j, 0.0);
      continue;
    }
    double v = mpre_coef(ctx, q, e.index) - f * e.value;
    if (std::fabs(v) <= ztol) v = 0.0;
    mpre_set_coef(ctx, counts, q, e.index, v);
  }
  ctx->rhs[q] -= f * ctx->rhs[r];
  ctx->lp->rowClass[q] = 9;
  mpre_refresh_row(ctx, q);
}

}  // namespace

int mprb_substitute_through_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j) {
  const double a = mpre_coef(ctx, r, j);
  if (a == 0.0) return 0;
  const std::vector<MpreEntry> rows = ctx->lp->colMatrix[j];
  for (const MpreEntry &c : rows)
    if (c.index != r && c.value != 0.0 && !mpre_row_removed(ctx, c.index)) substitute(ctx, counts, r, j, a, c.index, c.value);
  return pre_push_row_record(ctx, counts, r, j, 0) ? 1 : MPRE_NO_MEMORY;
}

int mprb_substitute_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts, const int *rows, int nRows) {
  if (nRows < 1) return MPRE_NONE;
  const double ztol = mpre_zero_tol(ctx);
  const double thr = std::min(0.001, std::max(mpre_feas_tol(ctx), 1e-6));
  std::vector<char> used(static_cast<size_t>(ctx->n) + 1, 0);
  int result = MPRE_NONE;
  MprbSetRow set;
  for (int t = 0; t < nRows; ++t) {
    const int r = rows[t];
    if (r < 0 || r >= ctx->m || !mprb_read_set_row(ctx, r, -1, &set) || !set.equality || set.lits.size() != 2)
      continue;
    // f the column with more live entries (the first on a tie), s the other.
    int f = set.lits[0].col, s = set.lits[1].col;
    if (ctx->colCount[s] > ctx->colCount[f]) std::swap(f, s);
    if (used[f] || used[s] || !mpre_col_reducible(ctx, f) || !mpre_col_reducible(ctx, s)) continue;
    used[f] = used[s] = 1;
    const double af = mpre_coef(ctx, r, f), as = mpre_coef(ctx, r, s);
    const double rho = af / as;
    // The coefficient of f in every row that holds both.
    bool veto = false;
    for (const MpreEntry &e : ctx->lp->colMatrix[s]) {
      if (e.index == r || e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      const double aif = mpre_coef(ctx, e.index, f);
      if (aif == 0.0) continue;
      const double q = aif - e.value * rho;
      if (std::fabs(q) > ztol && q < thr) veto = true;
    }
    if (veto) continue;
    const int st = mprb_substitute_through_row(ctx, counts, r, s);
    if (st == MPRE_NO_MEMORY) return st;
    if (st) result = MPRE_REDUCED;
  }
  return result;
}
