// Edges of the conflict graph from the implications of a probed binary j, and the
// implications that large set rows of j add.  An implication that a set row of j
// already states (x_j's and x_c's literals both in one row where at most one literal
// is 1) adds nothing the rows do not say, so it gives no edge; every other one joins
// the graph within its edge limit.
#include <algorithm>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

namespace {

// Orientation of a set row: its literals are the columns with orientation x coefficient
// positive (the others complemented).
double set_row_orientation(const MipPresolveCtx *ctx, int q) {
  return (ctx->lp->rowClass[q] == 15 || ctx->lp->rowSense[q] == BB_SENSE_G) ? -1.0 : 1.0;
}

bool is_set_row(const MipPresolveCtx *ctx, int q) {
  const int cls = ctx->lp->rowClass[q];
  return (cls == 3 || cls == 15) && !mpre_row_removed(ctx, q) && !(ctx->lp->rowFlags[q] & BB_ROW_NONLINEAR);
}

}  // namespace

void mprb_implication_edges(ProbeState &S, int j) {
  MipPresolveCtx *ctx = S.ctx;
  ConflictGraph *g = ctx->conflicts;
  if (g && j < g->n && ctx->colCount[j] > 0 && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0) {
    const int N = g->n;
    // j's literal in each of its set rows: +1 positive, -1 complemented (row marks are
    // zero between probes and cleared again below).
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (e.value != 0.0 && is_set_row(ctx, e.index))
        S.rowMark[e.index] = set_row_orientation(ctx, e.index) * e.value > 0 ? 1 : -1;
    for (const int k : S.implList) {
      if (k >= N || ctx->colCount[k] < 0 || ctx->lb[k] != 0.0 || ctx->ub[k] != 1.0) continue;
      unsigned char mk = S.implMark[k];
      for (const MpreEntry &e : ctx->lp->colMatrix[k]) {
        const int jLit = S.rowMark[e.index];
        if (!jLit || e.value == 0.0) continue;
        const bool kPos = set_row_orientation(ctx, e.index) * e.value > 0;
        // x_j = 1 (positive literal of j) keeps a positive literal of k at 0 (mark 2) and
        // a complemented one at 1 (mark 4); x_j = 0 likewise with marks 8 and 16.
        if (jLit > 0) mk &= static_cast<unsigned char>(~(kPos ? 2 : 4));
        else mk &= static_cast<unsigned char>(~(kPos ? 8 : 16));
      }
      if (mk & 2) (void)cgraph_add_edge(g, j, k, 1, 3 * N);
      if (mk & 4) (void)cgraph_add_edge(g, j, k + N, 1, 3 * N);
      if (mk & 8) (void)cgraph_add_edge(g, j + N, k, 1, 3 * N);
      if (mk & 16) (void)cgraph_add_edge(g, j + N, k + N, 1, 3 * N);
    }
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) S.rowMark[e.index] = 0;
  }
  for (const int k : S.implList) S.implMark[k] = 0;
  S.implList.clear();
}

int mprb_large_set_rows(ProbeState &S, int j) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (ctx->colCount[j] <= 0 || !mprb_is01(ctx, j, ctx->lb, ctx->ub) || S.implList.empty()) return 0;
  constexpr size_t kLarge = 50;
  // Only a few large set rows of j, short in all, take part.
  std::vector<MprbSetRow> large;
  size_t total = 0;
  MprbSetRow R;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    if (e.value == 0.0 || lp->rowMatrix[e.index].size() <= kLarge) continue;
    if (!mprb_read_packing(S, e.index, &R) || R.lits.size() <= kLarge) continue;
    total += R.lits.size();
    large.push_back(R);
  }
  if (large.empty() || !(total < 100 || (large.size() < 10 && total < 500))) return 0;
  int fixedAny = 0;
  for (const MprbSetRow &Q : large) {
    const int lj = mprb_literal_of(Q, j).sign;
    for (const MprbLiteral &l : Q.lits) {
      const int c = l.col;
      if (c == j || ctx->colCount[c] < 0) continue;
      // The value of j that fills its literal keeps c's literal at 0: c = 0 for a
      // positive literal, 1 for a complemented one.
      const unsigned char here = lj > 0 ? (l.sign > 0 ? 2 : 4) : (l.sign > 0 ? 8 : 16);
      // The same value of c at j's other value (from the probe) makes it hold always.
      const unsigned char other = lj > 0 ? (l.sign > 0 ? 8 : 16) : (l.sign > 0 ? 2 : 4);
      if (S.implMark[c] & other) {
        const double v = l.sign > 0 ? 0.0 : 1.0;
        mpre_set_lb(ctx, c, v);
        mpre_set_ub(ctx, c, v);
        S.savedLb[c] = S.savedUb[c] = v;
        for (const MpreEntry &e : lp->colMatrix[c]) S.reduceRows.push_back(e.index);
        if (!pre_fix_col_value(ctx, S.rec, c, S.counts)) return 3;
        fixedAny = 1;
        continue;
      }
      if (!S.implMark[c]) S.implList.push_back(c);
      S.implMark[c] |= here;
    }
  }
  return fixedAny;
}
