// Set rows that a probe side of a 0/1 column j sets entirely to 0: j's literal then
// conflicts with every literal of such a row r.  When a set row of j already holds
// every literal of r, r says nothing that row does not say (a part of a set row is a
// set row) and is removed; when two set rows of j hold r between them, r is merged
// into one of them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

bool mprb_read_packing(const ProbeState &S, int q, MprbSetRow *out) {
  const MipPresolveCtx *ctx = S.ctx;
  const BbLpData *lp = ctx->lp;
  if (mpre_row_removed(ctx, q) || (lp->rowFlags[q] & BB_ROW_NONLINEAR)) return false;
  if (static_cast<int>(lp->rowFlags2.size()) > q && (lp->rowFlags2[q] & BB_ROW_NONLINEAR)) return false;
  const int s = lp->rowSense[q];
  if (s == MPRE_SENSE_N) return false;
  const double o = s == MPRE_SENSE_G ? -1.0 : 1.0;
  double b = o * ctx->rhs[q];
  out->row = q, out->kind = -1, out->equality = s == MPRE_SENSE_E;
  out->lits.clear();
  for (const MpreEntry &e : lp->rowMatrix[q]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!mprb_is01(ctx, k, S.savedLb.data(), S.savedUb.data()) || std::fabs(o * e.value) != 1.0) return false;
    const int sign = o * e.value > 0.0 ? 1 : -1;
    if (sign < 0) b += 1.0;
    out->lits.push_back({k, sign});
  }
  return !out->lits.empty() && std::fabs(b - 1.0) < 1e-9;
}

namespace {

// Adds the literals `lits` to the inequality set row t (orientation o: +1 'L', -1 'G').
void add_literals(ProbeState &S, int t, const std::vector<MprbLiteral> &lits) {
  MipPresolveCtx *ctx = S.ctx;
  const double o = ctx->lp->rowSense[t] == MPRE_SENSE_G ? -1.0 : 1.0;
  for (const MprbLiteral &l : lits) {
    mpre_set_coef(ctx, S.counts, t, l.col, o * l.sign);
    if (l.sign < 0) ctx->rhs[t] -= o;
  }
  mpre_refresh_row(ctx, t);
  mprb_refresh_row_max(S, t);
}

}  // namespace

int mprb_set_row_contained(ProbeState &S, int r, int j) {
  MipPresolveCtx *ctx = S.ctx;
  MprbSetRow R;
  if (!mprb_read_packing(S, r, &R) || R.equality || R.lits.size() >= 50) return 0;
  // Every literal of r is 0 under the side.
  for (const MprbLiteral &l : R.lits) {
    if (l.col == j || ctx->lb[l.col] != ctx->ub[l.col]) return 0;
    if (ctx->lb[l.col] != (l.sign > 0 ? 0.0 : 1.0)) return 0;
  }
  std::vector<int> &mark = S.setMark;
  if (mark.size() < static_cast<size_t>(ctx->n)) mark.assign(static_cast<size_t>(ctx->n), 0);
  // Marks: sign x (1 in r, 2 in the best row q* below, 3 in both).
  for (const MprbLiteral &l : R.lits) mark[l.col] = l.sign;
  const int nr = static_cast<int>(R.lits.size());
  int removed = 0, best = 0;
  MprbSetRow Q, Qs;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int q = e.index;
    if (q == r || e.value == 0.0 || ctx->lp->rowMatrix[q].size() >= 100) continue;
    if (ctx->lp->rowMatrix[q].size() < R.lits.size() || !mprb_read_packing(S, q, &Q)) continue;
    int held = 0;
    bool consistent = true;
    for (const MprbLiteral &l : Q.lits) {
      if (mark[l.col] == l.sign) ++held;
      else if (mark[l.col] != 0) consistent = false;
    }
    if (held == nr) {
      pre_remove_row(ctx, r, S.counts);
      removed = 1;
      break;
    }
    // The best row to merge r into: an inequality holding most of r's literals.
    if (consistent && !Q.equality && held > best) best = held, Qs = Q;
  }
  // Merging: r lies in the union of q* and another set row q2 of j.  When q2 also lies
  // in r and q*, every literal of r conflicts with every member of q2 (both in r or
  // both in q*), so r's literals join q2; when q2 holds q*'s members outside r, r's
  // literals outside q* conflict with all of q* (through r or q2) and join q*.  In
  // both cases the extended row holds r, which then goes.
  if (!removed && best > 0 && nr + 1 <= 2 * best) {
    for (const MprbLiteral &l : Qs.lits) {
      int &m = mark[l.col];
      m = m == 0 ? 2 * l.sign : 3 * (m > 0 ? 1 : -1);
    }
    MprbSetRow Q2;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      const int q2 = e.index;
      if (q2 == r || q2 == Qs.row || e.value == 0.0 || ctx->lp->rowMatrix[q2].size() > 99) continue;
      if (!mprb_read_packing(S, q2, &Q2) || Q2.equality) continue;
      int total = 0, onlyR = 0, both = 0;
      bool excluded = false;
      for (const MprbLiteral &l : Q2.lits) {
        const int m = mark[l.col];
        if (m == 0) continue;
        if ((m > 0 ? 1 : -1) != l.sign) {
          excluded = true;
          break;
        }
        ++total;
        if (std::abs(m) == 1) ++onlyR;
        else if (std::abs(m) == 3) ++both;
      }
      if (excluded || best + onlyR != nr) continue;
      std::vector<MprbLiteral> add;
      int target = -1;
      if (static_cast<int>(Q2.lits.size()) == total) {
        // q2 lies in r and q*: r's literals outside q2 join q2.
        for (const MprbLiteral &l : Q2.lits) mark[l.col] *= 4;
        for (const MprbLiteral &l : R.lits)
          if (std::abs(mark[l.col]) < 4) add.push_back(l);
        for (const MprbLiteral &l : Q2.lits) mark[l.col] /= 4;
        target = q2;
      } else if ((best - onlyR) + (total - both) == static_cast<int>(Qs.lits.size())) {
        // q2 holds q*'s members outside r: r's literals outside q* join q*.
        for (const MprbLiteral &l : R.lits)
          if (std::abs(mark[l.col]) == 1) add.push_back(l);
        target = Qs.row;
      }
      if (target < 0) continue;
      pre_remove_row(ctx, r, S.counts);
      if (!add.empty()) add_literals(S, target, add);
      removed = 1;
      break;
    }
    for (const MprbLiteral &l : Qs.lits) mark[l.col] = 0;
  }
  for (const MprbLiteral &l : R.lits) mark[l.col] = 0;
  return removed;
}

int mprb_set_rows_contained(ProbeState &S, int j) {
  const MipPresolveCtx *ctx = S.ctx;
  if (!mprb_is01(ctx, j, S.savedLb.data(), S.savedUb.data())) return 0;
  int count = 0;
  for (const int r : S.rowList)
    if (!mpre_row_removed(ctx, r)) count += mprb_set_row_contained(S, r, j);
  return count;
}

// Variable-bound rewrite.  Row r (sense o: +1 'L', -1 'G') without j whose other columns
// the side fixed where they relax r (contributing F in all), and whose remaining columns
// are binaries outside the probe.  With the binaries read as literals (complemented
// where o x a < 0, which moves the right-hand side to q), r says F' + sum |a| l <= D
// in o's sense, F' the fixed columns' part, D = q - F.  A set row of j that holds j's
// literal that is 1 at j's other value, and every literal of r, keeps all literals at 0
// there and lets at most one be 1 on the side; one alone fits when max |a| <= o x D.
// Then r holds exactly when F' <= q at j's other value and F' <= F on the side, which
// the row F' -+ D x_j <= F or q says.
int mprb_vub_rewrite(ProbeState &S, int r, int j, int upSide) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (!mprb_is01(ctx, j, S.savedLb.data(), S.savedUb.data())) return 0;
  const int cls = lp->rowClass[r];
  if (cls != ROWCLASS_MIXED && cls != ROWCLASS_INT_GENERAL && cls != ROWCLASS_INT_CONT_MULTI) return 0;
  if (mpre_row_removed(ctx, r) || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) return 0;
  if (static_cast<int>(lp->rowFlags2.size()) > r && (lp->rowFlags2[r] & BB_ROW_NONLINEAR)) return 0;
  const int sense = lp->rowSense[r];
  if (sense != MPRE_SENSE_L && sense != MPRE_SENSE_G) return 0;
  if (mpre_coef(ctx, r, j) != 0.0) return 0;
  const double o = sense == MPRE_SENSE_G ? -1.0 : 1.0;
  double q = ctx->rhs[r], F = 0.0, amax = 0.0;
  int nf = 0;
  std::vector<MprbLiteral> freeLits;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int c = e.index;
    const double a = e.value;
    if (a == 0.0 || ctx->colCount[c] < 0) continue;
    if (ctx->lb[c] == ctx->ub[c]) {
      double v;
      if (o * a > 0.0 && ctx->ub[c] == S.savedLb[c]) v = S.savedLb[c];
      else if (o * a < 0.0 && ctx->lb[c] == S.savedUb[c]) v = S.savedUb[c];
      else return 0;
      F += a * v;
      ++nf;
    } else {
      if (!mpre_is_int(ctx, c) || S.savedLb[c] != 0.0 || S.savedUb[c] != 1.0) return 0;
      if (o * a < 0.0) q -= a;
      amax = std::max(amax, std::fabs(a));
      freeLits.push_back({c, o * a > 0.0 ? 1 : -1});
    }
  }
  if (nf < 1 || freeLits.empty()) return 0;
  const double D = q - F;
  // The binaries must matter on the side, and each alone must fit there.
  if (o * D - amax > 1e-8 || amax > o * D + 1e-8) return 0;
  // A set row of j with j's literal that is 1 at the other value and every free literal.
  std::vector<int> &mark = S.setMark;
  if (mark.size() < static_cast<size_t>(ctx->n)) mark.assign(static_cast<size_t>(ctx->n), 0);
  for (const MprbLiteral &l : freeLits) mark[l.col] = l.sign;
  const int jLit = upSide ? -1 : 1;
  bool found = false;
  MprbSetRow T;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    if (found || e.value == 0.0 || e.index == r || !mprb_read_packing(S, e.index, &T)) continue;
    if (mprb_literal_of(T, j).sign != jLit) continue;
    size_t held = 0;
    for (const MprbLiteral &l : T.lits)
      if (l.col != j && mark[l.col] == l.sign) ++held;
    found = held == freeLits.size();
  }
  for (const MprbLiteral &l : freeLits) mark[l.col] = 0;
  if (!found) return 0;
  for (const MprbLiteral &l : freeLits) mpre_set_coef(ctx, S.counts, r, l.col, 0.0);
  if (upSide) {
    mpre_set_coef(ctx, S.counts, r, j, D);
    ctx->rhs[r] = q;
  } else {
    mpre_set_coef(ctx, S.counts, r, j, -D);
    ctx->rhs[r] = F;
  }
  lp->rowClass[r] = ROWCLASS_MIXED;
  mpre_refresh_row(ctx, r);
  mprb_refresh_row_max(S, r);
  return 2;
}
