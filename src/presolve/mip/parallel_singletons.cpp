// A parallel pair of rows p = lambda q on their shared columns where a row also holds
// singleton entries.  When one row is a pure equality the pair fixes the only
// singleton column, or the equality cancels the shared part out of the other row; an
// equality with one singleton moves that singleton into the other row instead.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dup.h"

namespace {

// Column j of a single entry fixed at the value x the pair determines: -1 - row when
// x lies outside j's bounds (or off the integers for an integer column), 3 on memory
// failure, else 1.
int fix_determined(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double x, int row) {
  const double f = mpre_feas_tol(ctx), t = (std::fabs(x) + 1.0) * f;
  if (x < ctx->lb[j] - t || x > ctx->ub[j] + t) return -1 - row;
  x = std::min(std::max(x, ctx->lb[j]), ctx->ub[j]);
  if (mpre_is_int(ctx, j)) {
    const double N = x >= 0 ? std::floor(x + 0.5) : -std::floor(-x + 0.5);
    if (std::fabs(N - x) > mpre_int_tol(ctx)) return -1 - j;
    x = N;
  }
  const int s = mprb_fix_at_bound(ctx, counts, j, x);
  return s == 1 ? 1 : MPRE_NO_MEMORY;
}

// The shared part of row a cancelled by subtracting mult times pure equality row e.
void cancel_pattern(MipPresolveCtx *ctx, MipPresolveCounts *counts, MprbRowParts &parts, int a, int e,
                    double mult, bool reclass = true) {
  for (const MpreEntry &x : parts.pattern[a])
    if (ctx->colCount[x.index] >= 0) mpre_set_coef(ctx, counts, a, x.index, 0.0);
  parts.pattern[a].clear();
  ctx->rhs[a] -= mult * ctx->rhs[e];
  if (reclass) ctx->lp->rowClass[a] = 9;
  ctx->lp->rowFlags[a] |= BB_ROW_INEXACT;
  mpre_refresh_row(ctx, a);
}

}  // namespace

int mprb_parallel_pair_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, MprbRowParts &parts,
                                  int p, int q, double lambda, int *hi, int *lo) {
  *hi = -1;
  *lo = -1;
  const int ep = ctx->lp->rowSense[p] != MPRE_SENSE_E, eq = ctx->lp->rowSense[q] != MPRE_SENSE_E;
  const int fp = parts.ns[p] + ep, fq = parts.ns[q] + eq;
  if (fp == 1 && fq == 1 && (ep == 0 || eq == 0)) {
    // An equality E with one singleton x_j and a row O with one free term: O minus E
    // in the pattern's ratio loses the pattern and takes x_j in.
    const int E = ep ? q : p, O = E == p ? q : p;
    const double lam = E == p ? lambda : 1.0 / lambda;
    const size_t sizeE = parts.pattern[E].size() + parts.singles[E].size();
    const size_t sizeO = parts.pattern[O].size() + parts.singles[O].size();
    if (parts.ns[E] != 1 || sizeE < 3 || sizeO < 3) return 0;
    const MpreEntry s = parts.singles[E].back();
    if (ctx->colCount[s.index] != 1) return 0;
    cancel_pattern(ctx, counts, parts, O, E, 1.0 / lam, false);
    mpre_set_coef(ctx, counts, O, s.index, -s.value / lam);
    mpre_refresh_row(ctx, O);
    // E keeps its entry of x_j among its singleton entries: it is no pure pattern row.
    *lo = O;
    return 1;
  }
  if (fp != 0 && fq != 0) return 0;  // both rows keep some freedom: left as they are
  if (parts.ns[p] + parts.ns[q] + ep + eq == 1) {
    // Two equalities and one singleton: its value is fixed by the pair.
    const bool inP = parts.ns[p] == 1;
    const int row = inP ? p : q;
    const MpreEntry &s = parts.singles[row].back();
    if (ctx->colCount[s.index] != 1) return 0;
    const double dp = ctx->rhs[p] - lambda * ctx->rhs[q], dq = ctx->rhs[q] - ctx->rhs[p] / lambda;
    const double x = (inP ? dp : dq) / s.value;
    const int r = fix_determined(ctx, counts, s.index, x, row);
    if (r != 1) return r;
    parts.singles[row].clear();
    parts.ns[row] = 0;
    *hi = row;
    return 1;
  }
  if (fq == 0) {
    cancel_pattern(ctx, counts, parts, p, q, lambda);
    *lo = p;
  } else {
    cancel_pattern(ctx, counts, parts, q, p, 1.0 / lambda);
    *lo = q;
  }
  return 1;
}
