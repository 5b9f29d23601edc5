// Set rows of a binary j that received new entries (j inserted by the row strengthening
// or by the clique reductions) may now hold, or nearly hold, other set rows of j.  A set
// row held by another says nothing more and goes; a held equality set row forces the
// other literals of the holding row to 0, which then goes instead.  Two set rows that
// differ in one column are compared through a third set row of that column: the third
// row may extend the smaller row, fix the odd column or show the smaller row redundant.
// Set rows are read from their coefficients over the bounds as they stand (no probe
// side is in force here).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

namespace {

struct Domination {
  ProbeState &S;
  int j;
  bool changed = false;

  // Set row q of j as it stands, with at least two and fewer than `maxLits` literals.
  bool read(int q, size_t maxLits, MprbSetRow *out) const {
    return !mpre_row_removed(S.ctx, q) && mprb_read_packing(S, q, out) && out->lits.size() >= 2 &&
           out->lits.size() < maxLits;
  }

  // Fixes column c for good so that its literal (sign) is 0; false when the undo record
  // cannot grow.
  bool fix_literal_zero(const MprbLiteral &l) {
    MipPresolveCtx *ctx = S.ctx;
    const int c = l.col;
    if (ctx->colCount[c] < 0) return true;
    const double v = l.sign > 0 ? 0.0 : 1.0;
    mpre_set_lb(ctx, c, v);
    mpre_set_ub(ctx, c, v);
    S.savedLb[c] = S.savedUb[c] = v;
    for (const MpreEntry &e : ctx->lp->colMatrix[c]) S.reduceRows.push_back(e.index);
    changed = true;
    return pre_fix_col_value(ctx, S.rec, c, S.counts) != 0;
  }

  void mark(const MprbSetRow &Q) {
    for (size_t p = 0; p < Q.lits.size(); ++p) S.setMark[Q.lits[p].col] = Q.lits[p].sign * static_cast<int>(p + 1);
  }
  void unmark(const MprbSetRow &Q) {
    for (const MprbLiteral &l : Q.lits) S.setMark[l.col] = 0;
  }
  int sign_in_marked(int c) const { return S.setMark[c] > 0 ? 1 : (S.setMark[c] < 0 ? -1 : 0); }

  // Every literal of R is a literal of the marked row.
  bool held(const MprbSetRow &R) const {
    for (const MprbLiteral &l : R.lits)
      if (sign_in_marked(l.col) != l.sign) return false;
    return true;
  }

  // Rows Q (marked) and R that differ in one literal of R, whose column c is not in Q:
  // a set row P of c with c's literal as in R that meets Q decides.  0 nothing, 1 a
  // fixing or a removal, 2 R was extended (and perhaps a row removed), 3 memory.
  int pair(const MprbSetRow &Q, const MprbSetRow &R) {
    MipPresolveCtx *ctx = S.ctx;
    int matched = 0;
    MprbLiteral odd{-1, 0};
    for (const MprbLiteral &l : R.lits) {
      if (sign_in_marked(l.col) == l.sign) ++matched;
      else odd = l;
    }
    const int total = static_cast<int>(R.lits.size());
    if (matched != total - 1 || odd.col < 0 || S.setMark[odd.col] != 0) return 0;
    if (ctx->colCount[odd.col] == 1 && R.equality) return 0;
    MprbSetRow P;
    const std::vector<MpreEntry> entries = ctx->lp->colMatrix[odd.col];
    for (const MpreEntry &e : entries) {
      const int p = e.index;
      if (p == Q.row || p == R.row || e.value == 0.0 || !read(p, 1u << 30, &P)) continue;
      if (mprb_literal_of(P, odd.col).sign != odd.sign) continue;
      std::vector<MprbLiteral> listed;
      bool usable = true;
      for (const MprbLiteral &d : P.lits) {
        if (d.col == odd.col) continue;
        const int sq = sign_in_marked(d.col);
        if (sq == 0) continue;  // not in Q
        const bool dInR = mprb_literal_of(R, d.col).sign != 0;
        if (d.sign == sq) {
          if (!dInR) listed.push_back(d);
        } else if (dInR) {
          // odd's literal conflicts with both literals of d: it is 0.
          return fix_literal_zero(odd) ? 1 : 3;
        } else {
          // odd's literal at 1 sets d's literal in Q to 1 (through P), so Q keeps the
          // rest of R at 0: R holds wherever P and Q do.
          if (!R.equality) {
            pre_remove_row(ctx, R.row, S.counts);
            changed = true;
            return 1;
          }
          usable = false;
          break;
        }
      }
      if (!usable || listed.empty() || R.equality) continue;
      // Every listed literal conflicts with odd's (both in P) and with R's others (both
      // in Q): R takes them all.
      const double o = ctx->lp->rowSense[R.row] == MPRE_SENSE_G ? -1.0 : 1.0;
      for (const MprbLiteral &l : listed) {
        mpre_set_coef(ctx, S.counts, R.row, l.col, o * l.sign);
        if (l.sign < 0) ctx->rhs[R.row] -= o;
      }
      mpre_refresh_row(ctx, R.row);
      mprb_refresh_row_max(S, R.row);
      changed = true;
      // R now holds Q when the list covered Q outside R.
      if (Q.lits.size() + 1 == R.lits.size() + listed.size()) {
        if (Q.equality) {
          if (!fix_literal_zero(odd)) return 3;
          pre_remove_row(ctx, R.row, S.counts);
        } else {
          pre_remove_row(ctx, Q.row, S.counts);
        }
      }
      return 2;
    }
    return 0;
  }

  // Q (marked) against R: R held by Q goes (or, an equality, fixes Q's other literals
  // and Q goes); otherwise the pair step.  -1 when Q was removed, 3 memory, else 0.
  int compare(const MprbSetRow &Q, const MprbSetRow &R) {
    if (held(R)) {
      changed = true;
      if (!R.equality) {
        pre_remove_row(S.ctx, R.row, S.counts);
        return 0;
      }
      for (const MprbLiteral &l : Q.lits)
        if (mprb_literal_of(R, l.col).sign == 0 && !fix_literal_zero(l)) return 3;
      pre_remove_row(S.ctx, Q.row, S.counts);
      return -1;
    }
    if (R.lits.size() >= 51) return 0;
    const int res = pair(Q, R);
    if (res >= 3) return 3;
    return mpre_row_removed(S.ctx, Q.row) ? -1 : 0;
  }

  // One sweep: each q of `outer` against each row r of `inner` (r no longer than q).
  int sweep(const std::vector<int> &outer, const std::vector<int> &inner) {
    MipPresolveCtx *ctx = S.ctx;
    MprbSetRow Q, R;
    for (const int q : outer) {
      for (const int r : inner) {
        if (r == q || !read(q, 500, &Q) || !read(r, 1u << 30, &R) || R.lits.size() > Q.lits.size()) continue;
        if (mprb_literal_of(Q, j).sign == 0 || mprb_literal_of(R, j).sign == 0) continue;
        mark(Q);
        const int res = compare(Q, R);
        unmark(Q);
        if (res >= 3) return 3;
        if (res < 0 || mpre_row_removed(ctx, q) || ctx->colCount[j] < 0) break;
      }
      if (ctx->colCount[j] < 0) break;
    }
    return 0;
  }
};

}  // namespace

void mprb_note_set_changed(ProbeState &S, int r) {
  if (r < 0) return;
  if (S.setChanged.size() <= static_cast<size_t>(r)) S.setChanged.resize(static_cast<size_t>(r) + 1, 0);
  S.setChanged[r] = 1;
}

int mprb_set_row_domination(ProbeState &S, int j) {
  MipPresolveCtx *ctx = S.ctx;
  if (S.setChanged.empty() || ctx->colCount[j] <= 0 || !mpre_is_int(ctx, j)) return 0;
  if ((ctx->lb[j] != 0.0 && ctx->lb[j] != 1.0) || (ctx->ub[j] != 0.0 && ctx->ub[j] != 1.0)) return 0;
  std::vector<int> changedRows, others;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int r = e.index;
    const bool flagged = static_cast<size_t>(r) < S.setChanged.size() && S.setChanged[r];
    if (flagged) S.setChanged[r] = 0;
    if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    (flagged ? changedRows : others).push_back(r);
  }
  if (changedRows.empty()) return 0;
  if (S.setMark.size() < static_cast<size_t>(ctx->n)) S.setMark.assign(static_cast<size_t>(ctx->n), 0);
  Domination D{S, j};
  // The other rows against the changed ones, then the changed rows against all rows.
  if (D.sweep(others, changedRows) >= 3) return 3;
  std::vector<int> all;
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (e.value != 0.0) all.push_back(e.index);
  if (D.sweep(changedRows, all) >= 3) return 3;
  return D.changed ? 1 : 0;
}
