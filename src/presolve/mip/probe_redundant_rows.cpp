// Rows of a two-valued column j that one probe side leaves redundant and that are also
// redundant, under the bounds outside the probe, when j takes its other value.  Such a
// row follows from what the side proved (the columns it moved sit at the bound it gave
// them), and is replaced by the one row that states exactly that: tight for the moved
// columns on the probed side, slack on the other side.  The columns the side left alone
// leave the row.
//
// The side's bounds (ctx->lb, ctx->ub) must follow from the rows alone; the bounds
// outside the probe are S.savedLb and S.savedUb.
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"

namespace {

// Row r with sense 'G' (ge) or 'L', as seen on the probed side.
struct Rewrite {
  ProbeState &S;
  int r, j;
  bool upSide, ge;
  double lb, ub;  // j's int bounds outside the probe

  // The side's bound that sets the column's contribution on the row's binding side.
  // For 'G' a positive coefficient binds through the lower bound, for 'L' through the
  // upper; a moved column must sit at its opposite bound outside the probe.
  int run() {
    MipPresolveCtx *ctx = S.ctx;
    BbLpData *lp = ctx->lp;
    const double z = S.z;
    if (ub - lb != 1.0) return 0;
    // Redundant under the probe: every column contributes finitely and the row holds.
    const MprbRowScan probe = mprb_scan_row(ctx, r, -1);
    const int cols = probe.n - 1;
    if (ge ? (probe.fmin != cols || probe.rmin > z) : (probe.fmax != cols || probe.rmax < -z)) return 0;
    const double *sl = S.savedLb.data(), *su = S.savedUb.data(), *pl = ctx->lb, *pu = ctx->ub;
    double q = ctx->rhs[r], aj = 0.0;
    int moved = 0, movedInt = 0, unchanged = 0;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      const int c = e.index;
      const double a = e.value;
      if (a == 0.0 || ctx->colCount[c] < 0) continue;
      if (c == j) {
        aj = a;
        continue;
      }
      if (!(sl[c] > -BB_ACT_INF) || !(su[c] < BB_ACT_INF) || su[c] - sl[c] >= 1e6) return 0;
      // The bound that binds the row outside the probe, and the one the side moved.
      const bool lowBinds = (a > 0.0) == ge;
      q -= a * (lowBinds ? sl[c] : su[c]);
      const bool isMoved = lowBinds ? pl[c] != sl[c] : pu[c] != su[c];
      if (!isMoved) {
        ++unchanged;
        continue;
      }
      if (std::fabs((lowBinds ? pl[c] : pu[c]) - (lowBinds ? su[c] : sl[c])) >= z) return 0;
      ++moved;
      if (mpre_is_int(ctx, c)) ++movedInt;
    }
    if (moved == 0 || unchanged == 0 || aj == 0.0) return 0;
    // With j at its other value and the bounds outside the probe the row cannot fail.
    q -= aj * (upSide ? lb : ub);
    if (ge ? q > z : q < -z) return 0;
    const bool integral = movedInt == moved;
    double T = 0.0, D = 0.0;
    bool otherBinaries = true;
    const std::vector<MpreEntry> entries = lp->rowMatrix[r];
    for (const MpreEntry &e : entries) {
      const int c = e.index;
      const double a = e.value;
      if (c == j || a == 0.0 || ctx->colCount[c] < 0) continue;
      const bool lowBinds = (a > 0.0) == ge;
      if (lowBinds ? pl[c] == sl[c] : pu[c] == su[c]) {
        mpre_set_coef(ctx, S.counts, r, c, 0.0);
        continue;
      }
      const double w = integral ? (a > 0.0 ? 1.0 : -1.0) : a;
      // The moved part at the side's values: its largest ('G') or smallest ('L') value.
      T += w * (lowBinds ? su[c] : sl[c]);
      D += std::fabs(w) * (su[c] - sl[c]);
      if (integral && w != a) mpre_set_coef(ctx, S.counts, r, c, w);
      if (!(sl[c] == 0.0 && su[c] == 1.0)) otherBinaries = false;
    }
    if (!integral) D *= 1.01;
    // 'G': moved part + sj D x_j >= T + sj D (j's probed value), with sj = -1 when the
    // up side was probed; 'L' mirrors it.
    const double sj = (upSide == ge) ? -1.0 : 1.0;
    const double jv = upSide ? ub : lb;
    const double newAj = sj * D;
    ctx->rhs[r] = T + newAj * jv;
    mpre_set_coef(ctx, S.counts, r, j, newAj);
    mpre_refresh_row(ctx, r);
    unsigned char &cls = lp->rowClass[r];
    if (!integral) {
      cls = ROWCLASS_MIXED;
    } else if (otherBinaries && mprb_is01(ctx, j, sl, su)) {
      cls = ROWCLASS_BIN_KNAP;
      if (std::fabs(newAj) == 1.0) {
        double pos = 0.0, neg = 0.0;
        for (const MpreEntry &e : lp->rowMatrix[r]) (e.value > 0.0 ? pos : neg) += e.value;
        if (ge && pos - ctx->rhs[r] == 1.0) cls = ROWCLASS_SETPACK_COMP;
        if (!ge && ctx->rhs[r] - neg == 1.0) cls = ROWCLASS_SETPACK;
      }
    } else {
      cls = ROWCLASS_INT_GENERAL;
    }
    mprb_refresh_row_max(S, r);
    return 1;
  }
};

}  // namespace

int mprb_rewrite_redundant_g(ProbeState &S, int r, int j, int upSide, double lb, double ub) {
  if (S.ctx->lp->rowSense[r] != MPRE_SENSE_G) return 0;
  return Rewrite{S, r, j, upSide != 0, true, lb, ub}.run();
}

int mprb_rewrite_redundant_l(ProbeState &S, int r, int j, int upSide, double lb, double ub) {
  if (S.ctx->lp->rowSense[r] != MPRE_SENSE_L) return 0;
  return Rewrite{S, r, j, upSide != 0, false, lb, ub}.run();
}

int mprb_rewrite_redundant_rows(ProbeState &S, int j, int upSide, double lb, double ub) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  int count = 0;
  const std::vector<MpreEntry> entries = lp->colMatrix[j];
  for (const MpreEntry &e : entries) {
    const int r = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, r) || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    if (static_cast<int>(lp->rowFlags2.size()) > r && (lp->rowFlags2[r] & BB_ROW_NONLINEAR)) continue;
    if (lp->rowMatrix[r].size() >= 100) continue;
    count += mprb_rewrite_redundant_g(S, r, j, upSide, lb, ub) + mprb_rewrite_redundant_l(S, r, j, upSide, lb, ub);
  }
  return count;
}
