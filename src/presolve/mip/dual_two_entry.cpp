// The two-entry rule of the dual reduction pass: a column with its two live entries in
// set rows.  Two covering rows: the column goes to 0 when free literals that cost no
// more than it can cover both rows.  Two packing rows: a free column that shares both
// rows with it and costs no less goes to 0 (the column can take its place), and so do
// free columns of one row whose literal cost is not negative and who could not beat
// the column together with the cheapest literal of the other row.
#include <algorithm>

#include "mip/cuts/cgraph.h"

#include "presolve/mip/dual_set_rows.h"

namespace {

struct Pair {
  MprbSetRow a, b;
  MprbLiteral ja, jb;
};

// The two live rows of j read as set rows of the kind; A the shorter one.
bool read_pair(const MipPresolveCtx *ctx, int j, int kind, Pair *p) {
  int rows[2], n = 0;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    if (n == 2) return false;
    rows[n++] = e.index;
  }
  if (n != 2) return false;
  if (!mprb_read_set_row(ctx, rows[0], kind, &p->a) || !mprb_read_set_row(ctx, rows[1], kind, &p->b))
    return false;
  if (p->b.lits.size() < p->a.lits.size()) std::swap(p->a, p->b);
  p->ja = mprb_literal_of(p->a, j);
  p->jb = mprb_literal_of(p->b, j);
  return p->ja.sign != 0 && p->jb.sign != 0;
}

bool in_row(const MprbSetRow &row, int k) { return mprb_literal_of(row, k).sign != 0; }

// Covering rows: with j's literal at 0 both rows need another literal at 1; the
// cheapest free ones cost mA and mB (at most their sum, one of them when a column is
// in both rows); when j's literal costs their sum but less than the dearer one, j's
// literal and the dearer one are never both needed.
int covering(MipPresolveCtx *ctx, MipPresolveCounts *counts, const Pair &p) {
  const double cA = mprb_literal_cost(ctx, p.ja);
  if (cA < 0) return 0;
  bool hasA = false, hasB = false;
  double mA = 0.0, mB = 0.0;
  MprbLiteral lA{-1, 0}, lB{-1, 0};
  for (const MprbLiteral &l : p.a.lits) {
    if (l.col == p.ja.col || !mprb_literal_free(ctx, l, 1)) continue;
    const double v = mprb_literal_cost(ctx, l);
    if (!hasA || v < mA) mA = v, lA = l;
    hasA = true;
  }
  for (const MprbLiteral &l : p.b.lits) {
    if (l.col == p.jb.col || !mprb_literal_free(ctx, l, 1)) continue;
    const double v = mprb_literal_cost(ctx, l);
    // A free column of both rows covers both at once.  Its literal moves the same way
    // in both rows, since no row locks its free direction.
    if (in_row(p.a, l.col) && v <= cA) return mprb_set_literal(ctx, counts, p.ja, 0);
    if (!hasB || v < mB) mB = v, lB = l;
    hasB = true;
  }
  if (!hasA || !hasB) return 0;
  if (cA >= std::max(0.0, mA) + std::max(0.0, mB)) return mprb_set_literal(ctx, counts, p.ja, 0);
  // j's literal pays for both cheapest literals but not for the dearer one alone: at an
  // optimum j's literal is not 1 beside the dearer one (j at 0 and the other row's
  // cheapest literal at 1 cost no more).  The edge is no change of the model.
  ConflictGraph *g = ctx->conflicts;
  if (g && cA >= mA + mB && cA < std::max(mA, mB)) {
    const MprbLiteral &q = mB > mA ? lB : lA;
    const int N = g->n;
    if (p.ja.col < N && q.col < N && q.col != p.ja.col)
      (void)cgraph_add_edge(g, p.ja.sign > 0 ? p.ja.col : p.ja.col + N, q.sign > 0 ? q.col : q.col + N, 1, 3 * ctx->n);
  }
  return 0;
}

// Packing rows: j's literal lowers in both rows together (j is free downward in them).
int packing(MipPresolveCtx *ctx, MipPresolveCounts *counts, const Pair &p) {
  const double cA = mprb_literal_cost(ctx, p.ja);
  if (!mprb_literal_free(ctx, p.ja, -1)) return 0;
  double mA = 0.0;
  for (const MprbLiteral &l : p.a.lits)
    if (l.col != p.ja.col && !in_row(p.b, l.col)) mA = std::min(mA, mprb_literal_cost(ctx, l));
  int result = 0;
  double mB = 0.0;
  const std::vector<MprbLiteral> litsB = p.b.lits, litsA = p.a.lits;
  for (const MprbLiteral &l : litsB) {
    if (l.col == p.jb.col || ctx->colCount[l.col] < 0) continue;
    const double v = mprb_literal_cost(ctx, l);
    const bool free = mprb_literal_free(ctx, l, -1);
    // A column of both rows at 1 leaves both rows to j alone: j takes its place.
    if (free && ((in_row(p.a, l.col) && v >= cA) || (v >= 0 && mA + v >= cA))) {
      const int st = mprb_set_literal(ctx, counts, l, 0);
      if (st != 1) return st;
      result = 1;
      continue;
    }
    mB = std::min(mB, v);
  }
  for (const MprbLiteral &l : litsA) {
    if (l.col == p.ja.col || ctx->colCount[l.col] < 0 || in_row(p.b, l.col)) continue;
    const double v = mprb_literal_cost(ctx, l);
    if (!mprb_literal_free(ctx, l, -1) || v < 0 || mB + v < cA) continue;
    const int st = mprb_set_literal(ctx, counts, l, 0);
    if (st != 1) return st;
    result = 1;
  }
  return result;
}

}  // namespace

int mprb_dual_col_doubleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j) {
  if (!mpre_is_int(ctx, j) || !mpre_col_reducible(ctx, j)) return 0;
  Pair p;
  if (read_pair(ctx, j, 1, &p)) return covering(ctx, counts, p);
  if (read_pair(ctx, j, -1, &p)) return packing(ctx, counts, p);
  return 0;
}
