// Set rows without the probed binary j whose every literal one value of j sets to 0:
// a set row of j that already holds such a row makes it redundant; otherwise j's
// literal that is 1 at that value joins the row (a lift), and the rows of j the lifted
// row then holds go.  A row "unit literals at most |B| times the complement of y" whose
// y one value of j forces takes j as well, together with the two-entry set row of j and
// y that it then holds.
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

namespace {

double orientation(const MipPresolveCtx *ctx, int q) { return ctx->lp->rowSense[q] == MPRE_SENSE_G ? -1.0 : 1.0; }

bool inequality(const MipPresolveCtx *ctx, int q) {
  const int s = ctx->lp->rowSense[q];
  return s == MPRE_SENSE_L || s == MPRE_SENSE_G;
}

// Inequality row r (not q) over 0/1 columns whose live members all carry a literal in
// the set row `lits` (at most one of them is 1) is implied by that set row: its
// activity with every literal at 0, moved by the best single literal at 1, stays
// within its right-hand side.
bool implied_by_set_row(const ProbeState &S, int r, const std::vector<int> &litOf) {
  const MipPresolveCtx *ctx = S.ctx;
  if (!inequality(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const double o = orientation(ctx, r);
  double base = 0.0, gain = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0) continue;
    const int lit = static_cast<size_t>(c) < litOf.size() ? litOf[c] : 0;
    if (!lit) return false;
    // Literal 0: x_c = 0 for a positive literal, 1 for a complemented one.
    const double a = o * e.value;
    if (lit < 0) base += a;
    gain = std::max(gain, lit > 0 ? a : -a);
  }
  return base + gain <= o * ctx->rhs[r] + 1e-9;
}

// j's literal (lit +1: x_j, -1: 1 - x_j) added to the inequality row q.
void add_literal(ProbeState &S, int q, int j, int lit) {
  MipPresolveCtx *ctx = S.ctx;
  const double o = orientation(ctx, q);
  mpre_set_coef(ctx, S.counts, q, j, o * lit);
  if (lit < 0) ctx->rhs[q] -= o;
  mpre_refresh_row(ctx, q);
  mprb_refresh_row_max(S, q);
}

bool room_left(const ProbeState &S) { return S.counts->nnz < 1.25 * S.nnzStart; }

// Row q read as "sum of unit literals + |B| l_y <= |B|" over 0/1 columns, with as many
// unit literals as |B| (y's literal at 1 keeps every unit literal at 0, and at 0 leaves
// them free); y's column and literal, false when q is no such row.
bool read_bound_row(const ProbeState &S, int q, int *y, int *ySign, double *bigB) {
  const MipPresolveCtx *ctx = S.ctx;
  if (!inequality(ctx, q) || mpre_row_removed(ctx, q) || (ctx->lp->rowFlags[q] & BB_ROW_NONLINEAR)) return false;
  const double o = orientation(ctx, q);
  double b = o * ctx->rhs[q], B = 0.0;
  int units = 0;
  *y = -1;
  for (const MpreEntry &e : ctx->lp->rowMatrix[q]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0) continue;
    if (!mprb_is01(ctx, c, S.savedLb.data(), S.savedUb.data())) return false;
    const double a = o * e.value;
    if (std::fabs(a) == 1.0) {
      ++units;
      if (a < 0) b += 1.0;
      continue;
    }
    if (*y >= 0 || std::fabs(a) < 1.0 || std::fabs(a) != std::floor(std::fabs(a))) return false;
    *y = c, *ySign = a > 0 ? 1 : -1, B = std::fabs(a);
    if (a < 0) b += B;
  }
  *bigB = B;
  return *y >= 0 && std::fabs(b - B) < 1e-9 && std::fabs(units - B) < 1e-9;
}

}  // namespace

int mprb_lift_set_rows(ProbeState &S, int j) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (ctx->colCount[j] <= 0 || !mprb_is01(ctx, j, ctx->lb, ctx->ub) || S.implList.empty()) return 0;
  if (S.setMark.size() < S.savedLb.size()) S.setMark.resize(S.savedLb.size(), 0);
  std::vector<int> &litOf = S.setMark;
  // Rows of j are not lifted.
  for (const MpreEntry &e : lp->colMatrix[j]) S.rowMark[e.index] = -1;
  int lifted = 0, removedRows = 0;
  MprbSetRow Q, R;
  std::vector<int> &counted = S.liftCounted, &bound = S.liftBound;
  std::vector<MpreEntry> &rowsOfJ = S.entryScratch;  // j's column, copied where rows go
  counted.clear(), bound.clear();
  // Pass 1: j = 1 (marks 2 and 4), pass 0: j = 0 (marks 8 and 16).  A row counts each
  // implied column whose literal in it the value of j sets to 0.
  for (int value = 1; value >= 0; --value) {
    const unsigned char toZero = value ? 2 : 8, toOne = value ? 4 : 16;
    const int lit = value ? 1 : -1;  // j's literal that is 1 at this value
    for (const int c : S.implList) {
      const unsigned char mk = S.implMark[c];
      if (ctx->colCount[c] < 0 || !(mk & (toZero | toOne))) continue;
      for (const MpreEntry &e : lp->colMatrix[c]) {
        const int q = e.index;
        if (e.value == 0.0 || S.rowMark[q] < 0 || mpre_row_removed(ctx, q) || !inequality(ctx, q)) continue;
        const double o = orientation(ctx, q);
        // A positive literal goes to 0 with c = 0, a negative one with c = 1.
        if (!((o * e.value > 0.0 && (mk & toZero)) || (o * e.value < 0.0 && (mk & toOne)))) continue;
        if (std::fabs(e.value) > 1.5) {
          // The big binary of a bound row: its literal at 0 leaves the unit literals free.
          if (S.class6 && lp->rowClass[q] == ROWCLASS_BIN_VUB) bound.push_back(q);
          continue;
        }
        if (S.rowMark[q] == 0) counted.push_back(q);
        ++S.rowMark[q];
      }
    }
    for (const int q : counted) {
      const int n = S.rowMark[q];
      S.rowMark[q] = 0;
      if (n < 2 || static_cast<int>(lp->rowMatrix[q].size()) != n) continue;
      if (!mprb_read_packing(S, q, &Q) || Q.equality || static_cast<int>(Q.lits.size()) != n) continue;
      // A set row of j with j's literal `lit` that holds every literal of q makes q
      // redundant (q says less than that row).
      for (const MprbLiteral &l : Q.lits) litOf[l.col] = l.sign;
      bool dominated = false;
      for (const MpreEntry &e : lp->colMatrix[j]) {
        const int r = e.index;
        // A row with fewer entries than q cannot hold q's literals: it is not read.
        const size_t len = lp->rowMatrix[r].size();
        if (e.value == 0.0 || len >= 500 || len < Q.lits.size() || !mprb_read_packing(S, r, &R)) continue;
        if (mprb_literal_of(R, j).sign != lit || R.lits.size() < Q.lits.size()) continue;
        int held = 0;
        for (const MprbLiteral &l : R.lits) held += l.col != j && litOf[l.col] == l.sign;
        if (held == static_cast<int>(Q.lits.size())) {
          dominated = true;
          break;
        }
      }
      if (dominated) {
        for (const MprbLiteral &l : Q.lits) litOf[l.col] = 0;
        pre_remove_row(ctx, q, S.counts);
        ++removedRows;
        continue;
      }
      // Rows of j that q with j's literal holds go; the first one pays for the lift.
      litOf[j] = lit;
      int removed = 0;
      rowsOfJ.assign(lp->colMatrix[j].begin(), lp->colMatrix[j].end());
      for (const MpreEntry &e : rowsOfJ) {
        const int r = e.index;
        if (r == q || e.value == 0.0 || mpre_row_removed(ctx, r) || lp->rowMatrix[r].size() > Q.lits.size() + 1) continue;
        if (implied_by_set_row(S, r, litOf)) S.rowMark[r] = 0, pre_remove_row(ctx, r, S.counts), ++removed;
      }
      for (const MprbLiteral &l : Q.lits) litOf[l.col] = 0;
      litOf[j] = 0;
      // Without a removal the lift adds an entry: only with fill-in allowed and room left.
      if (!removed && (!S.allowFill || !room_left(S))) continue;
      // Every literal of q is 0 when x_j = value: j's literal that is 1 then joins q.
      add_literal(S, q, j, lit);
      S.rowMark[q] = -1;  // now a row of j
      ++lifted;
    }
    counted.clear();
    // Bound rows whose y this value of j forces to its literal 0: with a two-entry set
    // row l_j + l_y <= 1 the row takes j, and that set row goes.
    std::sort(bound.begin(), bound.end());
    bound.erase(std::unique(bound.begin(), bound.end()), bound.end());
    for (const int q : bound) {
      int y = -1, ySign = 0;
      double B = 0.0;
      if (S.rowMark[q] < 0 || !read_bound_row(S, q, &y, &ySign, &B) || !room_left(S)) continue;
      int removed = 0;
      rowsOfJ.assign(lp->colMatrix[j].begin(), lp->colMatrix[j].end());
      for (const MpreEntry &e : rowsOfJ) {
        const int r = e.index;
        if (r == q || e.value == 0.0 || !mprb_read_packing(S, r, &R) || R.equality || R.lits.size() != 2) continue;
        if (mprb_literal_of(R, j).sign != lit || mprb_literal_of(R, y).sign != ySign) continue;
        S.rowMark[r] = 0, pre_remove_row(ctx, r, S.counts), ++removed;
      }
      if (!removed) continue;
      // l_units + (|B| + 1) l_y + l_j <= |B| + 1: y's literal at 1 keeps j's and the unit
      // literals at 0 (q and the removed row), at 0 the row is slack as q was.
      const double o = orientation(ctx, q);
      mpre_set_coef(ctx, S.counts, q, y, o * ySign * (B + 1.0));
      if (ySign > 0) ctx->rhs[q] += o;
      add_literal(S, q, j, lit);
      S.rowMark[q] = -1;
      ++lifted;
    }
    bound.clear();
  }
  for (const MpreEntry &e : lp->colMatrix[j]) S.rowMark[e.index] = 0;
  S.liftTotal += lifted;
  S.liftMax = std::max(S.liftMax, lifted);
  return lifted + removedRows;
}
