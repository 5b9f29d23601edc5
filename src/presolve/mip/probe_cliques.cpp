// Set rows of a probed binary j during one probe side.  A set row q in which j's literal
// is 1 on the other side of j keeps every other literal of q at 0 there.  So:
//  - a column the side fixed with its literal in q at 0 has that literal at 0 on both
//    sides and is fixed for good (and the set rows in which its literal is then 1 fix
//    their other literals in turn);
//  - any other column c of q takes a known value on the other side; a row of c that has
//    slack with c at that value on this side takes the slack into the coefficients of c
//    and j, which leaves the row as it is at every point the set row allows and makes it
//    tighter in between.
// The side's bounds (ctx->lb, ctx->ub) must follow from the rows alone; the bounds
// outside the probe are S.savedLb and S.savedUb.
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

namespace {

// j's literal in R is 1 when j takes the value of the side not under way.
bool active_on_other_side(const MprbSetRow &R, int j, int upSide) {
  const int lj = mprb_literal_of(R, j).sign;
  return upSide ? lj < 0 : lj > 0;
}

// Fixes the 0/1 column c for good at its value under the side, then, through the set
// rows in which c's literal is 1, every other literal that the side also has at 0.
// Fixed columns' rows go to S.reduceRows.  False when the undo record cannot grow.
bool fix_for_good(ProbeState &S, int c, int j) {
  MipPresolveCtx *ctx = S.ctx;
  std::vector<int> work{c};
  MprbSetRow Q;
  while (!work.empty()) {
    const int d = work.back();
    work.pop_back();
    if (ctx->colCount[d] < 0 || ctx->lb[d] != ctx->ub[d]) continue;
    const double v = ctx->lb[d];
    // The set rows read before d leaves them (d is 0/1 outside the probe until fixed).
    std::vector<int> next;
    for (const MpreEntry &e : ctx->lp->colMatrix[d]) {
      if (e.value == 0.0 || !mprb_read_packing(S, e.index, &Q)) continue;
      const int ld = mprb_literal_of(Q, d).sign;
      if ((ld > 0) != (v == 1.0)) continue;  // d's literal is 0 here
      for (const MprbLiteral &l : Q.lits) {
        if (l.col == d || l.col == j || ctx->colCount[l.col] < 0) continue;
        const double fixedAt = l.sign > 0 ? 0.0 : 1.0;
        if (ctx->lb[l.col] == fixedAt && ctx->ub[l.col] == fixedAt) next.push_back(l.col);
      }
    }
    S.savedLb[d] = S.savedUb[d] = v;
    for (const MpreEntry &e : ctx->lp->colMatrix[d]) S.reduceRows.push_back(e.index);
    if (!pre_fix_col_value(ctx, S.rec, d, S.counts)) return false;
    work.insert(work.end(), next.begin(), next.end());
  }
  return true;
}

struct Strengthen {
  ProbeState &S;
  int j, upSide;
  bool dryRun;
  int result = 0;

  // Coefficients of c and j in row q move by dc and dj, the right-hand side by drhs:
  // 0 nothing, 1 coefficients changed, 2 an entry added or removed.
  int adjust_pair(int c, int q, double dc, double dj, double drhs) {
    MipPresolveCtx *ctx = S.ctx;
    BbLpData *lp = ctx->lp;
    if (lp->rowMatrix[q].size() < 2) return 0;
    const double ac = mpre_coef(ctx, q, c), aj = mpre_coef(ctx, q, j);
    if (ac == 0.0 || std::fabs(dc) < std::min(1e-4, 1e-6 * std::fabs(ac))) return 0;
    if (aj != 0.0 && std::fabs(dj) < std::min(1e-4, 1e-6 * std::fabs(aj))) return 0;
    const double z = S.z, epsC = std::max(1e-5, 100.0 * S.ft);
    const double nc = ac + dc, nj = aj + dj;
    unsigned char &cls = lp->rowClass[q];
    int res;
    if (aj == 0.0) {
      if (std::fabs(dj) <= epsC || S.counts->nnz >= 1.25 * S.nnzStart) return 0;
      if (std::fabs(nc) > z) {
        if (std::fabs(nc) <= epsC) return 0;
        if (cls == ROWCLASS_SWITCH || cls == ROWCLASS_VARBOUND || cls == ROWCLASS_SWITCH_TIGHT ||
            cls == ROWCLASS_SWITCH_LOOSE)
          return 0;
        mpre_set_coef(ctx, S.counts, q, c, nc);
        cls = cls == ROWCLASS_BIN_KNAP || cls == ROWCLASS_BIN_VUB ? ROWCLASS_BIN_KNAP : ROWCLASS_MIXED;
      } else {
        // c is replaced by j.
        mpre_set_coef(ctx, S.counts, q, c, 0.0);
        if (ctx->colCount[c] < 2) S.reductionsWanted |= 4;
      }
      mpre_set_coef(ctx, S.counts, q, j, dj);
      mprb_note_set_changed(S, q);
      res = 2;
    } else {
      if ((std::fabs(nc) > z && std::fabs(nc) <= epsC && std::fabs(nc) < std::fabs(ac)) ||
          (std::fabs(nj) > z && std::fabs(nj) <= epsC && std::fabs(nj) < std::fabs(aj)))
        return 0;
      mpre_set_coef(ctx, S.counts, q, c, std::fabs(nc) <= z ? 0.0 : nc);
      mpre_set_coef(ctx, S.counts, q, j, std::fabs(nj) <= z ? 0.0 : nj);
      if (std::fabs(nc) <= z && ctx->colCount[c] < 2) S.reductionsWanted |= 4;
      if (std::fabs(nj) <= z && ctx->colCount[j] < 2) S.reductionsWanted |= 4;
      if (lp->rowMatrix[q].size() < 2) S.reductionsWanted |= 2;
      if (cls != ROWCLASS_BIN_KNAP && cls != ROWCLASS_VARBOUND) cls = ROWCLASS_MIXED;
      res = 1;
    }
    ctx->rhs[q] += drhs;
    mpre_refresh_row(ctx, q);
    mprb_refresh_row_max(S, q);
    return res;
  }

  // c is `value` whenever j is on the other side (set row r says so).
  int column(int c, int r, double value) {
    MipPresolveCtx *ctx = S.ctx;
    BbLpData *lp = ctx->lp;
    int best = 0;
    const double ft = S.ft;
    const std::vector<MpreEntry> entries = lp->colMatrix[c];
    for (const MpreEntry &e : entries) {
      const int q = e.index;
      if (q == r || mpre_row_removed(ctx, q) || (lp->rowFlags[q] & BB_ROW_NONLINEAR)) continue;
      if (static_cast<int>(lp->rowFlags2.size()) > q && (lp->rowFlags2[q] & BB_ROW_NONLINEAR)) continue;
      const int s = lp->rowSense[q];
      if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) continue;
      const double a = mpre_coef(ctx, q, c);
      if (a == 0.0 || (value == 0.0 ? a * s <= 0.0 : a * s >= 0.0)) continue;
      // The row can be tight under the side, and has slack delta with c at value.
      const MprbRowScan sc = mprb_scan_row(ctx, q, -1);
      const int cols = sc.n - 1;
      double delta;
      if (s == MPRE_SENSE_L) {
        if (sc.fmax != cols || sc.rmax > ft) continue;
        delta = sc.rmax + std::max(a, 0.0) - value * a;
        if (!(delta > ft)) continue;
      } else {
        if (sc.fmin != cols || sc.rmin < -ft) continue;
        delta = sc.rmin + std::min(a, 0.0) - value * a;
        if (!(delta < -ft)) continue;
      }
      if (dryRun) {
        ctx->probeRecords[j].flags |= PROBE_FLAG_COEF;
        return 0;
      }
      const double dc = value != 0.0 ? delta : -delta, dj = upSide ? delta : -delta;
      const double drhs = (value != 0.0 ? 0.0 : -delta) + (upSide ? delta : 0.0);
      best = std::max(best, adjust_pair(c, q, dc, dj, drhs));
    }
    return best;
  }

  void run() {
    MipPresolveCtx *ctx = S.ctx;
    std::vector<int> &mark = S.setMark;
    if (mark.size() < static_cast<size_t>(ctx->n)) mark.assign(static_cast<size_t>(ctx->n), 0);
    MprbSetRow R;
    const std::vector<MpreEntry> rows = ctx->lp->colMatrix[j];
    for (const MpreEntry &e : rows) {
      const int r = e.index;
      if (ctx->lp->rowMatrix[r].size() >= 100) continue;
      // Read again: an earlier change may have turned r into another row.
      if (!mprb_read_packing(S, r, &R) || !active_on_other_side(R, j, upSide)) continue;
      for (const MprbLiteral &l : R.lits) {
        const int c = l.col;
        if (c == j || ctx->colCount[c] < 0 || mark[c] || ctx->lb[c] == ctx->ub[c]) continue;
        mark[c] = 2;
        S.visited.push_back(c);
        const int res = column(c, r, l.sign > 0 ? 0.0 : 1.0);
        if (dryRun && (ctx->probeRecords[j].flags & PROBE_FLAG_COEF)) return;
        if (res > 0) {
          ctx->probeRecords[c].flags &= ~static_cast<unsigned>(PROBE_FLAG_DONE);
          result = std::max(result, 2);
        }
      }
    }
  }
};

}  // namespace

int mprb_clique_reductions(ProbeState &S, int j, int upSide) {
  MipPresolveCtx *ctx = S.ctx;
  if (!mprb_is01(ctx, j, S.savedLb.data(), S.savedUb.data())) return 0;
  int result = 0;
  // Global fixings: a column the side fixed whose literal is 0 in a set row of j that
  // j's literal fills on the other side.
  MprbSetRow R;
  std::vector<int> marked;
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (e.value != 0.0 && mprb_read_packing(S, e.index, &R) && active_on_other_side(R, j, upSide))
      marked.push_back(e.index);
  if (marked.empty()) return 0;
  std::vector<int> listed;
  for (const int e : S.chg) listed.push_back(e >= 0 ? e : -1 - e);
  for (const int c : listed) {
    if (c == j || ctx->colCount[c] < 0 || !mprb_is01(ctx, c, S.savedLb.data(), S.savedUb.data())) continue;
    if (ctx->lb[c] != ctx->ub[c]) continue;
    const double v = ctx->lb[c];
    bool zeroInMarked = false;
    for (const int q : marked) {
      if (mpre_row_removed(ctx, q) || !mprb_read_packing(S, q, &R)) continue;
      const int lc = mprb_literal_of(R, c).sign;
      if ((lc > 0 && v == 0.0) || (lc < 0 && v == 1.0)) {
        zeroInMarked = true;
        break;
      }
    }
    if (!zeroInMarked) continue;
    if (!fix_for_good(S, c, j)) return 3;
    result = 1;
  }
  Strengthen T{S, j, upSide, S.effort == 0};
  if (!(T.dryRun && (ctx->probeRecords[j].flags & PROBE_FLAG_COEF))) T.run();
  for (const int c : S.visited) S.setMark[c] = 0;
  S.visited.clear();
  return std::max(result, T.result);
}
