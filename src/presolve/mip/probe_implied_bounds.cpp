// Bounds that a column's rows imply while a probe side is in force: from the row
// activity counters first, then each new bound is confirmed by an exact scan of the
// row that gave it, since the counters are updated incrementally and may drift.
#include <algorithm>
#include <cmath>

#include "mip/prop/col_class.h"
#include "presolve/mip/probe.h"

namespace {

bool no_bounds_class(int cls) {
  switch (cls) {
    case 1: case 3: case 4: case 6: case 15: case 22: case 24: case 26:
      return true;
    default:
      return false;
  }
}

// Dual arguments need a column whose only ties are its linear rows and its cost.
bool dual_allowed(MipPresolveCtx *ctx, int c) {
  return mpre_col_reducible(ctx, c) &&
         !(ctx->lp->colFlags[c] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
}

// Dual fixing under the side: when no row stops c in the direction its cost favours
// (every row either lets c move that way or cannot bind within the current bounds), any
// point of the side stays feasible and gets no worse with c at that bound.  A 0/1
// column is not moved onto a literal the conflict graph constrains (an edge need not
// follow from the rows).
// Result: 0 the argument does not apply, 1 it fixed c, 2 it applied but an exception
// left c alone.
int dual_fixing(ProbeState &S, int c, int cnt, int upLocks, int downLocks, int redundantRows, MprbImplied *out) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (!dual_allowed(ctx, c)) return 2;
  if (cnt != upLocks + downLocks + redundantRows) return 0;
  const double obj = lp->objSign * ctx->cost[c];
  const bool isInt = mpre_is_int(ctx, c);
  const bool upFin = std::fabs(out->up) < 1e8, loFin = std::fabs(out->lo) < 1e8;
  // An integer column needs a cost that truly favours the side it is moved to.
  const bool intUp = isInt && obj >= -1e-10, intDown = isInt && obj <= 1e-10;
  int toUpper = 0;  // 1: fix at the upper result, -1: at the lower
  bool applies = false;
  if (downLocks == 0 && upLocks == 0) {
    // No row binds at all.
    if (obj < 0 || !loFin) {
      if (obj <= 0 && upFin) applies = true, toUpper = intUp ? 0 : 1;
    } else {
      applies = true, toUpper = intDown ? 0 : -1;
    }
  } else if (downLocks == 0 && obj >= 0 && loFin) {
    applies = true, toUpper = intDown ? 0 : -1;
  } else if (upLocks == 0 && obj <= 0 && upFin) {
    applies = true, toUpper = intUp ? 0 : 1;
  }
  if (!toUpper) return applies ? 2 : 0;
  const bool k01 = isInt && S.savedLb[c] == 0.0 && S.savedUb[c] == 1.0;
  if (k01 && mprb_literal_has_edges(S, c, toUpper > 0 ? 1.0 : 0.0)) return 2;
  if (toUpper > 0) {
    const double v = isInt ? std::floor(out->up + 1e-6) : out->up;
    if (out->lo >= v) return 1;
    out->lo = out->up = v, out->hasLo = 1, out->loRow = -2, out->loCoef = 0.0;
  } else {
    const double v = isInt ? std::ceil(out->lo - 1e-6) : out->lo;
    if (out->up <= v) return 1;
    out->up = out->lo = v, out->hasUp = 1, out->upRow = -2, out->upCoef = 0.0;
  }
  out->dual = 1;
  return 1;
}

// Dual bound of a column without a finite bound in the direction its cost disfavours:
// every row that moving c that way relaxes holds, whatever the other columns do, once c
// reaches some value; beyond the farthest such value c only costs, so some optimal point
// of the side has c within it.  Only columns that inequality rows alone hold (classes
// 3, 4 and 6: locked up, locked down or both, no equation).
void dual_bound(ProbeState &S, int c, MprbImplied *out) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const int cls = static_cast<size_t>(c) < lp->colClass.size() ? lp->colClass[c] : 0;
  if (cls != COLCLASS_LOCK_UP && cls != COLCLASS_LOCK_DOWN && cls != COLCLASS_MIXED) return;
  const bool isInt = mpre_is_int(ctx, c);
  if (isInt && !(out->up - out->lo > 1.99)) return;
  const double obj = lp->objSign * ctx->cost[c];
  const bool raise = obj > 1e-10;  // c costs when raised: bound it above
  if (!raise && !(obj < -1e-10)) return;
  if (raise ? (mprb_ub_finite(ctx, c) || out->hasUp) : (mprb_lb_finite(ctx, c) || out->hasLo)) return;
  const double lb = ctx->lb[c], ub = ctx->ub[c];
  const bool lbFin = lb > -BB_ACT_INF, ubFin = ub < BB_ACT_INF;
  const double epsA = 10.0 * std::min(std::max(S.ft, 1e-8), 1e-6);
  double v = raise ? (lbFin ? lb : -BB_INF) : (ubFin ? ub : BB_INF);
  int rows = 0;
  for (const MpreEntry &e : lp->colMatrix[c]) {
    const int q = e.index;
    const double a = e.value;
    if (a == 0.0 || mpre_row_removed(ctx, q)) continue;
    const int s = lp->rowSense[q];
    if ((lp->rowFlags[q] & BB_ROW_NONLINEAR) || s == BB_SENSE_E) return;
    if (s != BB_SENSE_L && s != BB_SENSE_G) continue;
    ++rows;
    const bool relaxes = raise ? s * a < 0.0 : s * a > 0.0;
    if (!relaxes) continue;
    mprb_fresh_row(ctx, q);
    const int n = lp->termCount[q];
    // The rest of the row at its extreme on the side the row bounds (all finite but the
    // slack), with c's own contribution taken out.
    const bool minSide = (a >= 0.0) == raise;
    const double ref = raise ? lb : ub;
    const bool refFin = raise ? lbFin : ubFin;
    const int cnt = (minSide ? lp->minCount[q] : lp->maxCount[q]) - (refFin ? 1 : 0);
    if (cnt != n - 2) {
      v = raise ? BB_INF : -BB_INF;
      break;
    }
    const double R = minSide ? lp->minResidual[q] : lp->maxResidual[q];
    const double w = (R + (refFin ? a * ref : 0.0)) / a;
    v = raise ? std::max(v, w) : std::min(v, w);
  }
  if (rows == 0) return;
  if (raise) {
    if (!(v > -1000.0 && v < ub - epsA && v < 1e6)) return;
    double u = v;
    if (isInt) {
      u = std::trunc(v + 0.0001);
      if (u < v - S.z) u += 1.0;
    }
    u = std::max(u, out->lo);
    if (!(u < out->up)) return;
    out->up = u, out->hasUp = 1, out->upRow = -2, out->upCoef = 0.0;
  } else {
    if (!(v < 1000.0 && v > lb + epsA && v > -1e6)) return;
    double l = v;
    if (isInt) {
      l = std::trunc(v + 0.0001);
      if (v + S.z < l) l -= 1.0;
    }
    l = std::min(l, out->up);
    if (!(l > out->lo)) return;
    out->lo = l, out->hasLo = 1, out->loRow = -2, out->loCoef = 0.0;
  }
  out->dual = 1;
}

}  // namespace

void mprb_col_implied_bounds(ProbeState &S, int c, MprbImplied *out) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const double lb = ctx->lb[c], ub = ctx->ub[c];
  const bool lbFin = lb > -BB_ACT_INF, ubFin = ub < BB_ACT_INF;
  const double epsA = 10.0 * std::min(std::max(S.ft, 1e-8), 1e-6);
  *out = MprbImplied{};
  out->lo = lb;
  out->up = ub;
  const int nEntries = ctx->colCount[c];
  int upLocks = 0, downLocks = 0, redundantRows = 0;
  auto lock = [&](int s, double a) {
    if (s == BB_SENSE_L || s == BB_SENSE_G) ++((s == BB_SENSE_G ? -a : a) > 0 ? upLocks : downLocks);
  };
  for (const MpreEntry &e : lp->colMatrix[c]) {
    const int q = e.index;
    const double a = e.value;
    if (a == 0.0 || mpre_row_removed(ctx, q) || (lp->rowFlags[q] & BB_ROW_NONLINEAR)) continue;
    const int s = lp->rowSense[q], n = lp->termCount[q];
    if (std::fabs(a) <= epsA) {
      lock(s, a);
      continue;
    }
    mprb_fresh_row(ctx, q);
    if (s == BB_SENSE_N) continue;
    const int fmin = lp->minCount[q], fmax = lp->maxCount[q];
    const double rmin = lp->minResidual[q], rmax = lp->maxResidual[q];
    bool redundant = false;
    if (s == BB_SENSE_L) redundant = fmax == n - 1 && (rmax > -1e-10 || (fmin == n && std::fabs(rmin - rmax) < 1e-10));
    else if (s == BB_SENSE_G) redundant = fmin == n - 1 && (rmin < 1e-10 || (fmax == n && std::fabs(rmin - rmax) < 1e-10));
    if (redundant) {
      // A row whose counters are in doubt holds c as a lock unless its class vouches.
      if (!(lp->rowFlags[q] & BB_ROW_DELICATE) || mprb_class_trusted(ctx, q)) {
        ++redundantRows;
        continue;
      }
      lock(s, a);
      continue;
    }
    lock(s, a);
    const int mark = S.rowMark[q], cls = lp->rowClass[q];
    const bool gives = mark > 0 || mark == -1 ||
                       (mark == 0 && nEntries < 50 && !no_bounds_class(cls) && !(lp->rowFlags[q] & 1u)) || cls == 12;
    if (!gives) continue;
    double upCand, loCand;
    int upCnt, loCnt;
    if (a >= 0) {
      upCand = (rmin + (lbFin ? a * lb : 0.0)) / a, upCnt = fmin - (lbFin ? 1 : 0);
      loCand = (rmax + (ubFin ? a * ub : 0.0)) / a, loCnt = fmax - (ubFin ? 1 : 0);
    } else {
      loCand = (rmin + (ubFin ? a * ub : 0.0)) / a, loCnt = fmin - (ubFin ? 1 : 0);
      upCand = (rmax + (lbFin ? a * lb : 0.0)) / a, upCnt = fmax - (lbFin ? 1 : 0);
    }
    const double bq = std::fabs(ctx->rhs[q]);
    auto usable = [&](double v) {
      return (v == 0.0 || std::fabs(a) >= 1e-6 || std::fabs(a * v) >= 1e-6) && bq < std::max(std::fabs(v), 1.0) * 1e8;
    };
    if (upCnt == n - 1 && upCand < out->up && usable(upCand)) {
      out->up = upCand, out->hasUp = 1, out->upRow = q, out->upCoef = a;
    }
    if (loCnt == n - 1 && loCand > out->lo && usable(loCand)) {
      out->lo = loCand, out->hasLo = 1, out->loRow = q, out->loCoef = a;
    }
  }
  // The dual bound only where dual fixing did not apply (nor an exception held c).
  if (dual_fixing(S, c, nEntries, upLocks, downLocks, redundantRows, out) == 0) dual_bound(S, c, out);
  // Improvements of at most 1e-6 are not reported.
  if (out->hasUp && out->up > ub - 1e-6) out->up = ub, out->hasUp = 0, out->upRow = -2;
  if (out->hasLo && out->lo < lb + 1e-6) out->lo = lb, out->hasLo = 0, out->loRow = -2;
}

void mprb_confirm_bounds(ProbeState &S, int c, MprbImplied *r) {
  MipPresolveCtx *ctx = S.ctx;
  const double lb = ctx->lb[c], ub = ctx->ub[c];
  // Exact bounds of c from row q: lower and upper, each with its availability.
  auto exact = [&](int q, double *lo, bool *hasLo, double *up, bool *hasUp) {
    const MprbRowScan sc = mprb_scan_row(ctx, q, c);
    const int s = ctx->lp->rowSense[q];
    const double a = sc.coef;
    *hasLo = *hasUp = false;
    if (a == 0.0) return;
    // From the minimum side (rows bounded above) and the maximum side (bounded below).
    const bool minSide = (s == BB_SENSE_L || s == BB_SENSE_E) && sc.fmin == sc.n;
    const bool maxSide = (s == BB_SENSE_G || s == BB_SENSE_E) && sc.fmax == sc.n;
    if (a > 0) {
      if (minSide) *up = sc.rmin / a, *hasUp = true;
      if (maxSide) *lo = sc.rmax / a, *hasLo = true;
    } else {
      if (minSide) *lo = sc.rmin / a, *hasLo = true;
      if (maxSide) *up = sc.rmax / a, *hasUp = true;
    }
    // Drift of the maintained counters: the row is recomputed before its next use.
    ctx->lp->rowFlags[q] |= BB_ROW_INEXACT;
  };
  if (r->hasLo && r->loRow >= 0) {
    double lo = lb, up = ub;
    bool hl, hu;
    exact(r->loRow, &lo, &hl, &up, &hu);
    if (hl && lo > lb + 1e-6) r->lo = lo;
    else r->hasLo = 0, r->lo = lb;
    if (r->upRow == r->loRow) {
      if (hu && up < ub - 1e-6) r->up = up;
      else r->hasUp = 0, r->up = ub;
      r->upRow = -2;
    }
  }
  if (r->hasUp && r->upRow >= 0) {
    double lo = lb, up = ub;
    bool hl, hu;
    exact(r->upRow, &lo, &hl, &up, &hu);
    if (hu && up < ub - 1e-6) r->up = up;
    else r->hasUp = 0, r->up = ub;
  }
}
