// Variable lower bounds x >= u_t y_t of one continuous column over binaries that a set
// row ties together.  When the set row says exactly one y_t is 1, x is at least the
// smallest u_t, the bound rows that this implies go, and the others become one row
// x >= sum u_t y_t.  When it says at least m of them are 1, x is at least the m-th
// smallest u_t; the m smallest bound rows go and the others start from that bound.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sp3.h"

namespace {

// Row i over exactly the record binaries, each with coefficient c (the same for all):
// sum y = rhs / c in the given sense.  0 when the row is not of that kind.
bool set_over(const MipPresolveCtx *ctx, int i, const std::vector<char> &isRec, int nRec, int *sense,
              double *count) {
  if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) return false;
  const auto &row = ctx->lp->rowMatrix[i];
  if (static_cast<int>(row.size()) != nRec) return false;
  const double c = row.front().value;
  for (const MpreEntry &e : row)
    if (!isRec[e.index] || e.value != c) return false;
  const int s = ctx->lp->rowSense[i];
  if (s == MPRE_SENSE_N) return false;
  *sense = c > 0 ? s : -s;
  *count = ctx->rhs[i] / c;
  return true;
}

// x >= L + (u - L) y in place of x >= u y once x >= L holds.
void shift_bound_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x, const MpreSp3Lower &rec, double L) {
  const int r = rec.row;
  std::vector<int> cols;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) cols.push_back(e.index);
  for (int c : cols) mpre_set_coef(ctx, counts, r, c, 0.0);
  mpre_set_coef(ctx, counts, r, x, 1.0);
  mpre_set_coef(ctx, counts, r, rec.y, -(rec.u - L));
  ctx->rhs[r] = L;
  mpre_set_sense(ctx, r, MPRE_SENSE_G);
}

}  // namespace

int mpre_sp3_lower_bound_set_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x,
                                  std::vector<MpreSp3Lower> &recs) {
  const double z = mpre_zero_tol(ctx), f = mpre_feas_tol(ctx);
  std::sort(recs.begin(), recs.end(), [](const MpreSp3Lower &a, const MpreSp3Lower &b) {
    return a.u < b.u - 1e-10 || (std::fabs(a.u - b.u) <= 1e-10 && a.row < b.row);
  });
  // One record per binary.
  std::vector<char> isRec(static_cast<size_t>(ctx->n), 0);
  for (const MpreSp3Lower &t : recs) {
    if (isRec[t.y]) return 0;
    isRec[t.y] = 1;
  }
  const int n = static_cast<int>(recs.size());
  for (const MpreEntry &ce : ctx->lp->colMatrix[recs.front().y]) {
    int sense;
    double cnt;
    if (!set_over(ctx, ce.index, isRec, n, &sense, &cnt)) continue;
    const int set = ce.index;
    const double m = std::round(cnt);
    if (std::fabs(m - cnt) > 1e-9) continue;
    if (sense == MPRE_SENSE_E && m == 1.0) {
      // Exactly one y_t is 1.
      const double umin = recs.front().u;
      if (ctx->lb[x] + f < umin) {
        mpre_set_lb(ctx, x, umin);
        ctx->boundsChanged = 1;
      }
      std::vector<MpreSp3Lower> rest;
      for (const MpreSp3Lower &t : recs) {
        if (t.u <= ctx->lb[x] + 10.0 * z) pre_remove_row(ctx, t.row, counts);
        else rest.push_back(t);
      }
      if (rest.size() >= 2) {
        // x >= sum u_t y_t: the one y_t at 1 gives its bound, the rest add nothing.
        const int keep = rest.front().row;
        for (size_t t = 1; t < rest.size(); ++t) pre_remove_row(ctx, rest[t].row, counts);
        std::vector<int> cols;
        for (const MpreEntry &e : ctx->lp->rowMatrix[keep]) cols.push_back(e.index);
        for (int c : cols) mpre_set_coef(ctx, counts, keep, c, 0.0);
        mpre_set_coef(ctx, counts, keep, x, 1.0);
        for (const MpreSp3Lower &t : rest) mpre_set_coef(ctx, counts, keep, t.y, -t.u);
        ctx->rhs[keep] = 0.0;
        ctx->lp->rowClass[keep] = 9;
        mpre_set_sense(ctx, keep, MPRE_SENSE_G);
      }
      (void)set;
      return 1;
    }
    if (sense == MPRE_SENSE_G && m >= 1.0 && m <= n) {
      // At least m of the y_t are 1: x is at least the m-th smallest bound.
      const int mm = static_cast<int>(m);
      const double L = recs[mm - 1].u;
      if (!(L > ctx->lb[x] + f)) continue;
      mpre_set_lb(ctx, x, L);
      ctx->boundsChanged = 1;
      for (int t = 0; t < mm; ++t) pre_remove_row(ctx, recs[t].row, counts);
      for (int t = mm; t < n; ++t)
        if (recs[t].u > L) shift_bound_row(ctx, counts, x, recs[t], L);
        else pre_remove_row(ctx, recs[t].row, counts);
      return 1;
    }
  }
  return 0;
}
