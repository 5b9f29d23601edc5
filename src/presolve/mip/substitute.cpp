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
