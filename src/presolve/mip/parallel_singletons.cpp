// A parallel pair of rows p = lambda q on their shared columns where a row also holds
// singleton entries.  When one row is a pure equality the pair fixes the only
// singleton column, or the equality cancels the shared part out of the other row; an
// equality with one singleton moves that singleton into the other row instead.  Two
// inequalities with one binary singleton each bound the shared part from one side or
// from both: the pair then fixes a binary whose value never helps, or ties the two
// binaries through conflict-graph edges.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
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

// Binary k, alone in row q, becomes binary j: x_k = x_j (record 5), its cost moves to
// j and q, which p implies once the two are one, goes.  1 done, 3 on memory failure.
int merge_binaries(MipPresolveCtx *ctx, MipPresolveCounts *counts, MprbRowParts &parts, int j, int k, int q) {
  const std::vector<MpreEntry> tie{{j, 1.0}, {k, -1.0}};
  if (!pre_push_from_row(ctx, ctx->record, ctx->lb, ctx->ub, 0.0, tie, k, -1.0, 0)) return MPRE_NO_MEMORY;
  ctx->cost[j] += ctx->cost[k];
  ctx->cost[k] = 0.0;
  pre_remove_row(ctx, q, counts);
  ctx->lp->colMatrix[k].clear();
  ctx->colCount[k] = -1;
  ctx->isBinary[k] = 0;
  if (counts) counts->nvars -= 1, counts->nint -= 1, counts->nbin -= 1;
  parts.singles[q].clear();
  parts.ns[q] = 0;
  return 1;
}

// Two inequalities p: mu Z + alpha x_j <= Bp and q: Z + beta x_k <= Bq over one shared
// part Z, x_j and x_k binaries found in no other row.  1 a binary was fixed, 0
// otherwise (edges may have been added), 3 on memory failure.
int binary_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, MprbRowParts &parts, int p, int q,
                      double lambda) {
  const MpreEntry sj = parts.singles[p].back(), sk = parts.singles[q].back();
  const int j = sj.index, k = sk.index;
  auto binary = [&](int c) { return ctx->colCount[c] == 1 && mprb_is_binary_col(ctx, c); };
  if (j == k || !binary(j) || !binary(k)) return 0;
  const double sp = ctx->lp->rowSense[p], sq = ctx->lp->rowSense[q];
  const double mu = lambda * sp * sq, alpha = sp * sj.value, beta = sq * sk.value;
  const double Bp = sp * ctx->rhs[p], Bq = sq * ctx->rhs[q];
  const double so = ctx->lp->objSign, cj = so * ctx->cost[j], ck = so * ctx->cost[k];
  const double z = mpre_zero_tol(ctx);
  if (mu == 0.0) return 0;
  ConflictGraph *g = ctx->conflicts;
  const bool edges = g && j < g->n && k < g->n;
  const int N = edges ? g->n : 0;
  // Literals: x = 1 is the column, x = 0 its complement.
  auto one = [&](int c) { return c; };
  auto zero = [&](int c) { return c + N; };
  auto edge = [&](int u, int v) {
    if (edges) (void)cgraph_add_edge(g, u, v, 1, 0);
  };
  auto fix = [&](int c, double v) {
    const int st = mprb_fix_at_bound(ctx, counts, c, v);
    if (st != 1) return static_cast<int>(MPRE_NO_MEMORY);
    const int row = c == j ? p : q;
    parts.singles[row].clear();
    parts.ns[row] = 0;
    return 1;
  };
  if (mu < 0) {
    // The rows bound Z from both sides, so (Bp - alpha x_j) / mu <= Bq - beta x_k:
    // mu beta x_k >= mu Bq - Bp + alpha x_j, read at x_j = 0 and at x_j = 1.
    const double mb = mu * beta;
    if (mb == 0.0) return 0;
    const double t0 = (mu * Bq - Bp) / mb, t1 = (mu * Bq + alpha - Bp) / mb;
    if (mb > 0 && t0 > 1e-4) edge(zero(k), zero(j));
    if (mb < 0 && t0 < 0.9999) edge(one(k), zero(j));
    if (mb > 0 && t1 > 1e-5) edge(zero(k), one(j));
    if (mb < 0 && t1 < 0.99999) edge(one(k), one(j));
    // Costs: Z lies in [L(x_j), U(x_k)].  Where the intervals of the two values that
    // the edge leaves cover that of the pair it forbids, and neither move costs
    // anything, some optimal point keeps the edge.
    if (alpha < 0 && cj >= 0) {
      if (Bp >= mu * Bq - z && ck > z) edge(one(j), one(k));
      if (Bp >= (Bq - beta) * mu - z && ck < -z) edge(one(j), zero(k));
    }
    if (alpha > 0 && cj <= 0) {
      if (Bp - alpha >= mu * Bq - z && ck > z) edge(zero(j), one(k));
      if (Bp - alpha >= (Bq - beta) * mu - z && ck < -z) edge(zero(j), zero(k));
    }
    if (beta < 0 && ck >= 0) {
      if (Bq >= Bp / mu - z && cj > z) edge(one(k), one(j));
      if (Bq >= (Bp - alpha) / mu - z && cj < -z) edge(one(k), zero(j));
    }
    if (beta > 0 && ck <= 0) {
      if (Bq - beta >= Bp / mu - z && cj > z) edge(zero(k), one(j));
      if (Bq - beta >= (Bp - alpha) / mu - z && cj < -z) edge(zero(k), zero(j));
    }
    return 0;
  }
  // Both rows bound Z from above: Z <= (Bp - alpha x_j) / mu and Z <= Bq - beta x_k.
  // A binary whose move only loosens its row at no gain, or only tightens it at a
  // gain, is fixed where the other row already implies its own; where that holds at
  // one value of the other binary only, an edge says so.  tieJ / tieK: the edges
  // x_j = 1 => x_k = 1 and x_k = 1 => x_j = 1 were added.
  bool tieJ = false, tieK = false;
  if (alpha < 0 && cj >= 0) {
    if (Bp >= mu * Bq - z) {
      if (beta < 0) edge(one(j), zero(k)), tieJ = true;
      else return fix(j, 0.0);
    } else if (Bp >= (Bq - beta) * mu - z && beta > 0) {
      edge(one(j), one(k));
    }
  } else if (alpha > 0 && cj <= 0) {
    if (Bp - alpha >= mu * Bq - z) {
      if (beta < 0) edge(zero(j), zero(k));
      else return fix(j, 1.0);
    } else if (Bp - alpha >= (Bq - beta) * mu - z) {
      if (beta > 0) edge(zero(j), one(k));
      else return fix(j, 1.0);
    }
  }
  if (beta < 0) {
    if (ck >= 0) {
      if (mu * Bq + z >= Bp) {
        if (alpha < 0) edge(one(k), zero(j)), tieK = true;
        else return fix(k, 0.0);
      } else if (mu * Bq - z >= Bp - alpha) {
        if (alpha > 0) edge(one(k), one(j));
        else return fix(k, 0.0);
      }
    }
  } else if (beta > 0 && ck <= 0) {
    if ((Bq - beta) * mu + z >= Bp - alpha) {
      if (alpha > 0) edge(zero(k), one(j));
      else return fix(k, 1.0);
    } else if ((Bq - beta) * mu - z >= Bp) {
      if (alpha < 0) edge(zero(k), zero(j));
      else return fix(k, 1.0);
    }
  }
  // x_j = x_k: with x_k = x_j row q follows from row p at both values, so k becomes
  // x_j (record 5 from x_j - x_k = 0) and q goes.
  if (tieJ && tieK && mu * Bq >= Bp && alpha >= mu * beta) return merge_binaries(ctx, counts, parts, j, k, q);
  return 0;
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
  if (fp != 0 && fq != 0) {
    // Both rows keep some freedom; two inequalities with one binary singleton each.
    if (parts.ns[p] == 1 && parts.ns[q] == 1 && ep && eq) return binary_singletons(ctx, counts, parts, p, q, lambda);
    return 0;
  }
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
