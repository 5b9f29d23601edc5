// Edges of the conflict graph from the implications of a probed binary j.  An
// implication that a set row of j already states (x_j's and x_c's literals both in one
// row where at most one literal is 1) adds nothing the rows do not say, so it gives no
// edge; every other one joins the graph within its edge limit.
#include "mip/cuts/cgraph.h"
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
