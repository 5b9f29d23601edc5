// Coefficient clean-up of the working matrix: entries that are numerically zero, and,
// in rows of a few structural classes that are far from binding, entries whose whole
// possible contribution is negligible.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/mip_presolve.h"

// Clears negligible coefficients row by row in two stages, returning 2 if it cleared one and 0
// otherwise. The first stage tests each entry alone; the second runs only on rows that pass the
// class, count and room tests, and judges small entries by their summed width. Columns are
// gathered in gone and cleared after the scan, so no row is edited while it is walked.
int mpre_drop_tiny_coefs(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double z = mpre_zero_tol(ctx), f = mpre_feas_tol(ctx);
  const double t1 = std::min(f / 10.0, 1e-7), t2 = std::min(f, 1e-7);
  int result = 0;
  std::vector<int> gone;
  for (int i = 0; i < ctx->m; ++i) {
    const unsigned fl = ctx->lp->rowFlags[i];
    if (ctx->lp->rowSense[i] == MPRE_SENSE_N || (fl & (BB_ROW_NONLINEAR | BB_ROW_REMOVED))) continue;
    // Numerically zero entries, where their column cannot make them count.
    gone.clear();
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      const int k = e.index;
      if (e.value == 0.0 || ctx->colCount[k] < 0 || std::fabs(e.value) > z) continue;
      const double range = ctx->ub[k] - ctx->lb[k];
      // A tiny value still matters on a wide column: 1e-10 over a range of 1e6 can move the row by
      // 1e-4, so it stays.
      if (range < 1e28 && std::fabs(e.value) * std::max(1.0, range) <= t2) gone.push_back(k);
    }
    for (int k : gone) mpre_set_coef(ctx, counts, i, k, 0.0);
    if (!gone.empty()) result = 2;
    const int cls = ctx->lp->rowClass[i];
    if (cls != 16 && cls != 9 && cls != 2 && cls != 25) continue;
    if (ctx->lp->rowFlags[i] & BB_ROW_INEXACT) mpre_refresh_row(ctx, i);
    const int s = ctx->lp->rowSense[i];
    const int n = ctx->lp->termCount[i], nlo = ctx->lp->minCount[i], nhi = ctx->lp->maxCount[i];
    const bool complete = s == MPRE_SENSE_E ? (n == nlo && n == nhi)
                          : s == MPRE_SENSE_L ? (n == nlo && n == nhi + 1)
                                              : (n == nlo + 1 && n == nhi);
    if (!complete) continue;
    // The row's room at its least activity (in the form sum a' x <= sigma).
    const double sg = s == MPRE_SENSE_G ? -1.0 : 1.0;
    // Shifting each column to its lower bound and taking negative terms at full range gives the
    // room: 3x - 2y <= 4 over [0, 1] has sigma 4 + 2 = 6.
    double sigma = sg * ctx->rhs[i], wmin = 1e300;
    bool wide = false;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      const int k = e.index;
      if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
      const double l = ctx->lb[k], r = ctx->ub[k] - l, a = sg * e.value;
      if (r > 10.0) {
        wide = true;
        break;
      }
      if (l != 0.0) sigma -= l * a;
      if (a < 0) sigma -= r * a;
      wmin = std::min(wmin, std::max(r, 1.0) * std::fabs(a));
    }
    if (wide || !(sigma > 1.0) || !(wmin <= t1)) continue;
    // The cutoff grows with the room, up to 1000 z, but never passes t1.
    double c = std::min(std::max(std::min(sigma, 1000.0), 1.0) * z, t1);
    if (!(wmin <= c)) continue;
    for (int pass = 0; pass < 2; ++pass) {
      double S = 0.0;
      gone.clear();
      for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
        const int k = e.index;
        if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
        const double w = std::fabs(e.value) * (ctx->ub[k] - ctx->lb[k]);
        if (w <= c) S += w, gone.push_back(k);
      }
      if (gone.empty()) break;
      // Entries go together or not at all: with t2 = 1e-7 and c = 5e-8, three widths of 4e-8 sum
      // to 1.2e-7, so c is quartered for the second and last try, which finds none.
      if (S <= t2) {
        for (int k : gone) mpre_set_coef(ctx, counts, i, k, 0.0);
        mpre_refresh_row(ctx, i);
        result = 2;
        break;
      }
      c /= 4.0;
    }
    if (ctx->lp->rowFlags[i] & BB_ROW_INEXACT) mpre_refresh_row(ctx, i);
  }
  return result;
}
