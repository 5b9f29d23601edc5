// Propagation steps of one probe side: which rows of a moved column are looked at
// again (and which of their columns join the changed list), the infeasibility test of
// a column's rows, and the fixings that the conflict graph implies for a fixed binary.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/probe.h"

namespace {

// The margin is the double just below 1e-5.
constexpr double kRedundantMargin = 9.999999999999999e-6;

// colMark holds the column's 1-based position in chg, so 0 means absent and a column enters the
// list only once; the result tells callers whether it was new.
bool append_col(ProbeState &S, int c) {
  if (S.colMark[c]) return false;
  S.chg.push_back(c);
  S.colMark[c] = static_cast<int>(S.chg.size());
  return true;
}

// Only a row with mark 0 is pushed; one that already carries a mark just has it replaced.
void append_row(ProbeState &S, int r, int mark) {
  if (S.rowMark[r] == 0) S.rowList.push_back(r);
  S.rowMark[r] = mark;
}

// Kind of row r for column k with coefficient a: 1 or 2 queue its columns, 3 the row
// only, 0 skip.
int row_kind(const ProbeState &S, int r, int k, double a) {
  const MipPresolveCtx *ctx = S.ctx;
  const BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[r];
  // Flipping the sign for G rows lets sa > 0 mean the same thing for both inequality directions.
  const double sa = (s == BB_SENSE_G ? -1.0 : 1.0) * a;
  const double l = ctx->lb[k], u = ctx->ub[k];
  switch (lp->rowClass[r]) {
    case 7: case 27: case 19: case 20:
      // The saved bounds tell whether k was a 0/1 column, since its current bounds may already
      // have moved.
      if (mpre_is_int(ctx, k) && S.savedLb[k] == 0.0 && S.savedUb[k] == 1.0)
        return ((l == 1.0 && sa > 0) || (u == 0.0 && sa < 0)) ? 2 : 0;
      return l > 0.0 ? 1 : 0;
    case 6:
      if ((sa > 0 && l == 1.0) || (sa < 0 && l == 0.0)) return 1;
      return std::fabs(a) > 1.5 ? 3 : 0;
    case 3: case 15: {
      const double o = lp->rowClass[r] == 15 ? -1.0 : 1.0;
      return ((l == 1.0 && a * o > 0) || (u == 0.0 && a * o < 0)) ? 1 : 0;
    }
    case 4: case 22: {
      const double o = lp->rowClass[r] == 22 ? -1.0 : 1.0;
      if (lp->minResidual[r] != lp->maxResidual[r])
        return ((a * o > 0 && l == 1.0) || (a * o < 0 && u == 0.0)) ? 3 : 0;
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace

// Reads the current bounds of k, so they must be moved before the call. L limits how far chg may
// grow, with the forced columns left out of that count.
void mprb_queue_rows(ProbeState &S, int k, int j, int L, int forced) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const int L100 = std::min(L, 100);
  for (const MpreEntry &e : lp->colMatrix[k]) {
    const int r = e.index;
    if (mpre_row_removed(ctx, r)) continue;
    // Marks 0 and -1 - j pass; a row already marked 1 is not expanded again.
    if (S.rowMark[r] != 0 && S.rowMark[r] != -1 - j) continue;
    if (e.value == 0.0 || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    // Must come before the counts and residuals are read below.
    mprb_fresh_row(ctx, r);
    const int s = lp->rowSense[r], n = lp->termCount[r];
    const int fmin = lp->minCount[r], fmax = lp->maxCount[r];
    const double rmin = lp->minResidual[r], rmax = lp->maxResidual[r];
    bool redundant = false;
    if (s == BB_SENSE_L)
      redundant = fmax == n - 1 && (rmax > kRedundantMargin || (fmin == n && std::fabs(rmin - rmax) < 1e-10));
    else if (s == BB_SENSE_G)
      redundant = fmin == n - 1 && (rmin < -kRedundantMargin || (fmax == n && std::fabs(rmin - rmax) < 1e-10));
    int kind;
    // A delicate row counts as redundant only if its class is trusted; otherwise row_kind decides.
    if (redundant && (!(lp->rowFlags[r] & BB_ROW_DELICATE) || mprb_class_trusted(ctx, r))) {
      kind = 3;
    } else {
      kind = row_kind(S, r, k, e.value);
      if (kind == 0) continue;
    }
    // Listed ahead of the size limits, so a long row or a full column list does not keep it out.
    if (kind == 3) {
      append_row(S, r, 1);
      continue;
    }
    const int rl = static_cast<int>(lp->rowMatrix[r].size());
    const int q = static_cast<int>(S.chg.size()) - forced, R = static_cast<int>(S.rowList.size());
    // With L = 1000, a row of 150 entries is refused once q reaches 100, while one of 40 entries
    // is accepted up to q = 999. Rows of 500 or more never pass.
    const bool room = (rl >= 100 && rl < 500 && q < L100) || (rl < 100 && q < L);
    // With 50 changed columns and 150 listed rows, rows longer than three entries are skipped.
    const bool crowded = S.counts->nint >= 100 && std::max(3 * static_cast<int>(S.chg.size()), 100) <= R && rl > 3;
    if (!room || crowded) continue;
    append_row(S, r, 1);
    int added = 0;
    for (const MpreEntry &c : lp->rowMatrix[r]) {
      // Only newly added columns count towards the 11.
      if (added >= 11) break;
      if (c.index == j || c.value == 0.0 || ctx->colCount[c.index] < 0 || ctx->colCount[c.index] >= 100) continue;
      if (append_col(S, c.index)) ++added;
    }
  }
}

// Returns 0 if no row of k is violated, else -(r + 1), which stays negative for row 0.
int mprb_check_col_rows(MipPresolveCtx *ctx, int k, const double *rowMax) {
  BbLpData *lp = ctx->lp;
  const double ft = mpre_feas_tol(ctx);
  // A feasibility tolerance of 1e-6 gives 1e-5; one of 1e-3 stays 1e-3.
  const double tol = std::max(ft, std::min(10.0 * ft, 1e-4));
  for (const MpreEntry &e : lp->colMatrix[k]) {
    const int r = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, r) || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    bool fresh = false;
    if (lp->rowFlags[r] & BB_ROW_INEXACT) mpre_refresh_row(ctx, r), fresh = true;
    double amax = 0.0;
    if (rowMax) amax = rowMax[r];
    else
      for (const MpreEntry &c : lp->rowMatrix[r]) amax = std::max(amax, std::fabs(c.value));
    // With rhs 8, amax 4 and tol 1e-5 the scale is (max(8, 2) + 1) * 1e-5 = 9e-5.
    const double scale = (std::max(std::fabs(ctx->rhs[r]), std::sqrt(amax)) + 1.0) * tol;
    // A violation seen on residuals that are neither fresh nor trusted is tested again after a
    // refresh, so drift alone does not reject the side.
    for (int pass = 0; pass < 2; ++pass) {
      const int s = lp->rowSense[r], n = lp->termCount[r];
      const int fmin = lp->minCount[r], fmax = lp->maxCount[r];
      const double rmin = lp->minResidual[r], rmax = lp->maxResidual[r];
      bool bad = false;
      if (s == BB_SENSE_E)
        bad = fmin == n && fmax == n && (rmin < -scale || rmax > scale || rmax - scale > rmin);
      else if (s == BB_SENSE_L)
        bad = fmin == n && (rmin < -scale || (fmax == n - 1 && rmax - scale > rmin));
      else if (s == BB_SENSE_G)
        bad = fmax == n && (rmax > scale || (fmin == n - 1 && rmax - scale > rmin));
      if (!bad) break;
      if (fresh || mprb_class_trusted(ctx, r)) return -(r + 1);
      mpre_refresh_row(ctx, r);
      fresh = true;
    }
  }
  return 0;
}

// Returns the number of columns newly fixed, or -1 on a contradiction; fixings made before a -1
// stay in place.
int mprb_cgraph_fixings(ProbeState &S, int k, int j, int L, int forced, int queueing) {
  MipPresolveCtx *ctx = S.ctx;
  ConflictGraph *g = ctx->conflicts;
  if (!g || k >= g->n || ctx->colCount[k] < 0 || !mpre_is_int(ctx, k)) return 0;
  if (S.savedLb[k] != 0.0 || S.savedUb[k] != 1.0 || ctx->lb[k] != ctx->ub[k]) return 0;
  const int N = g->n;
  const bool atOne = ctx->lb[k] == 1.0;
  const int lit = atOne ? k : k + N;
  std::vector<int> &nbr = S.nbrBuf;
  int cnt = 0;
  // The call gets a bare pointer and cannot grow nbrBuf, which must be large enough beforehand.
  cgraph_neighbours(g, lit, &cnt, nbr.data());
  int fixed = 0, queued = 0;
  for (int t = 0; t < cnt; ++t) {
    const int c = nbr[t] < N ? nbr[t] : nbr[t] - N;
    // With N = 10, neighbour 3 forces x_3 to 0 and neighbour 13 forces x_3 to 1.
    const double want = nbr[t] < N ? 0.0 : 1.0;  // the value the edge leaves to x_c
    if (c < 0 || c >= ctx->n || ctx->colCount[c] < 0) continue;
    if (ctx->lb[c] == ctx->ub[c]) {
      if (ctx->lb[c] != want) return -1;
      continue;
    }
    if (!mpre_is_int(ctx, c) || ctx->lb[c] != 0.0 || ctx->ub[c] != 1.0) continue;
    ++fixed;
    if (want == 0.0) mpre_set_ub(ctx, c, 0.0);
    else mpre_set_lb(ctx, c, 1.0);
    // append_col comes first so that the column is recorded even when its rows are not queued; the
    // cap of 100 applies only when k is fixed at one.
    if (append_col(S, c) && queueing && (!atOne || queued < 100)) {
      mprb_queue_rows(S, c, j, L, forced);
      ++queued;
    }
    if (mprb_check_col_rows(ctx, c, S.rowMax.empty() ? nullptr : S.rowMax.data()) < 0) return -1;
  }
  return fixed;
}
