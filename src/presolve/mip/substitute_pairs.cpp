// Substitution of proved relations x_s = a x_f - b between two columns.  The callers
// (the probing pass) write each relation as a two-entry row after the working model's
// rows: row m + k holds the kept column f (first entry, coefficient a) and the removed
// column s (second entry), its right-hand side b, and its sense entry is the pair's
// state: 0 pending, 1 dropped (a column was gone), -1 settled.  A column takes part in
// at most one substitution per pass, so pairs sharing a column are taken up in turn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"

namespace {


// x_f's own bounds already imply x_s's through x_f = (x_s + b) / a.
bool bounds_implied(MipPresolveCtx *ctx, int f, int s, double a, double b) {
  const double ls = ctx->lb[s], us = ctx->ub[s];
  const bool lsFin = ls > -BB_ACT_INF, usFin = us < BB_ACT_INF;
  bool hasL, hasU;
  double L = 0.0, U = 0.0;
  if (a > 0) {
    hasL = lsFin, hasU = usFin;
    if (hasL) L = (b + ls) / a;
    if (hasU) U = (b + us) / a;
  } else {
    hasL = usFin, hasU = lsFin;
    if (hasL) L = (b + us) / a;
    if (hasU) U = (b + ls) / a;
  }
  const double lf = ctx->lb[f], uf = ctx->ub[f];
  if (!mpre_is_int(ctx, f)) {
    if (hasL && L > lf && L > -1e8) return false;
    if (hasU && U < uf) return false;
    return true;
  }
  const double it = mpre_int_tol(ctx);
  if (hasL && L > lf && L > -1e8 && std::ceil(L - it) > lf) return false;
  if (hasU && U < uf && U < 1e8 && std::floor(U + it) < uf) return false;
  return true;
}

// A merged coefficient of f in a row holding both would be negative or tiny.
bool merge_vetoed(MipPresolveCtx *ctx, int f, int s, double a) {
  const double zt = mpre_zero_tol(ctx);
  const double thr = std::min(0.001, std::max(mpre_feas_tol(ctx), 1e-6));
  for (const MpreEntry &e : ctx->lp->colMatrix[s]) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    const double aif = mpre_coef(ctx, e.index, f);
    if (aif == 0.0) continue;
    const double v = aif + a * e.value;
    if (std::fabs(v) > zt && v < thr) return true;
  }
  return false;
}

// s goes into f's place in its rows and the objective; 1, or 2 when the record fails.
int take_up(MipPresolveCtx *ctx, MipPresolveCounts *counts, int f, int s, double a, double b) {
  const std::vector<MpreEntry> pair = {{f, a}, {s, -1.0}};
  if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, b, pair, s, -1.0, 0)) return 2;
  const double zt = mpre_zero_tol(ctx);
  const std::vector<MpreEntry> rows = ctx->lp->colMatrix[s];
  for (const MpreEntry &e : rows) {
    const int i = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, i)) continue;
    // a_is x_s = a_is a x_f - a_is b.
    ctx->rhs[i] += b * e.value;
    double v = mpre_coef(ctx, i, f) + a * e.value;
    if (std::fabs(v) <= zt) v = 0.0;
    mpre_set_coef(ctx, counts, i, s, 0.0);
    mpre_set_coef(ctx, counts, i, f, v);
    mpre_refresh_row(ctx, i);
  }
  const double cs = ctx->cost[s];
  ctx->cost[f] += a * cs;
  ctx->lp->objConstant -= b * cs;
  ctx->cost[s] = 0.0;
  if (counts) {
    counts->nvars -= 1;
    counts->nnz -= std::max(0, ctx->colCount[s]);
    if (mpre_is_int(ctx, s)) {
      counts->nint -= 1;
      if (ctx->isBinary[s]) counts->nbin -= 1;
    }
  }
  ctx->isBinary[s] = 0;
  ctx->lp->colMatrix[s].clear();
  ctx->colCount[s] = -1;
  return 1;
}

}  // namespace

int mprb_substitute_pairs(MipPresolveCtx *ctx, MipPresolveCounts *counts, int P) {
  if (P <= 0) return 0;
  BbLpData *lp = ctx->lp;
  const int m = ctx->m;
  std::vector<int> stamp(static_cast<size_t>(ctx->n) + 1, 0);
  int result = 0, pass = 0;
  for (bool pending = true; pending;) {
    pending = false;
    ++pass;
    for (int k = 0; k < P; ++k) {
      const int r = m + k;
      if (lp->rowSense[r] != 0) continue;
      const std::vector<MpreEntry> &row = lp->rowMatrix[r];
      if (row.size() != 2) {
        lp->rowSense[r] = 1;
        continue;
      }
      const int f = row[0].index, s = row[1].index;
      const double a = row[0].value, b = ctx->rhs[r];
      if (f == s || ctx->colCount[f] <= 0 || ctx->colCount[s] <= 0) {
        lp->rowSense[r] = 1;
        continue;
      }
      if (stamp[f] == pass || stamp[s] == pass) {
        pending = true;
        continue;
      }
      stamp[f] = stamp[s] = pass;
      lp->rowSense[r] = -1;
      if (!mpre_col_reducible(ctx, f) || !mpre_col_reducible(ctx, s)) continue;
      // An integer s stays integral only through an integer f with integral terms.
      if (mpre_is_int(ctx, s) && (!mpre_is_int(ctx, f) || !mpre_near_integral(a) || !mpre_near_integral(b))) continue;
      if (!bounds_implied(ctx, f, s, a, b) || merge_vetoed(ctx, f, s, a)) continue;
      const int t = take_up(ctx, counts, f, s, a, b);
      if (t == 2) return 2;
      result = 1;
    }
  }
  return result;
}
