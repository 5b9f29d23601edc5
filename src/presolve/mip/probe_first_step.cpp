// First step of a probe side: what the conflict graph forces when the probed column j
// is a binary, then, row by row of j, what the new bound does to the row's activity:
// the row may be infeasible, settled, forcing (its other columns go to the bound that
// keeps it feasible) or tight enough that its other columns may move (scan entries).
// Fills the changed list (forced prefix first) and the row marks, and applies the
// bound to j when any row queued columns.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/probe.h"

namespace {

struct Lists {
  std::vector<int> pre, scan;  // forced entries (encoded) and scan columns
};

// mark > 0: position + 1 in pre; mark < 0: -(position + 1) in scan.
void add_forced(ProbeState &S, Lists &L, int c, bool toUpper) {
  int &mk = S.colMark[c];
  if (mk > 0) return;
  if (mk < 0) L.scan[-mk - 1] = -1;  // moved forward into the prefix
  L.pre.push_back(toUpper ? -1 - c : c);
  mk = static_cast<int>(L.pre.size());
}

void add_scan(ProbeState &S, Lists &L, int c) {
  if (S.colMark[c]) return;
  L.scan.push_back(c);
  S.colMark[c] = -static_cast<int>(L.scan.size());
}

int position_in_row(const MipPresolveCtx *ctx, int r, int j) {
  const auto &row = ctx->lp->rowMatrix[r];
  for (size_t t = 0; t < row.size(); ++t)
    if (row[t].index == j) return static_cast<int>(t);
  return 0;
}

// Row kind by class: 0 no class rule, 1 ordinary, 2 forcing, 3 settled.
int class_kind(const MipPresolveCtx *ctx, int r, double a, int side, double z) {
  const BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[r];
  const double b = ctx->rhs[r];
  switch (lp->rowClass[r]) {
    case 15: case 3: {
      const double o = lp->rowClass[r] == 15 ? -1.0 : 1.0;
      return ((side && a * o > 0) || (!side && a * o < 0)) ? 2 : 1;
    }
    case 6: {
      if (s == BB_SENSE_E) return 0;
      const double o = s == BB_SENSE_G ? -1.0 : 1.0;
      if (std::fabs(a) > 1.5) return ((side && a * o > 0) || (!side && a * o < 0)) ? 2 : 1;
      return 3;
    }
    case 4: case 22: {
      const double o = lp->rowClass[r] == 22 ? -1.0 : 1.0;
      return ((side && a * o > 0) || (!side && a * o < 0)) ? 3 : 1;
    }
    case 7: case 19: case 20: case 27: {
      const double o = s == BB_SENSE_G ? -1.0 : 1.0;
      const int cls = lp->rowClass[r];
      if (!side) {
        if (a * o < 0 && std::fabs(b) < z) return 2;
        if (a * o > 0 && std::fabs(b - a) < z && (cls == 7 || cls == 19)) return 3;
      } else {
        if (a * o > 0 && std::fabs(b - a) < z) return 2;
        if (a * o < 0 && std::fabs(b) < z && (cls == 7 || cls == 19)) return 3;
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int mprb_first_step(ProbeState &S, int j, int partner, int side, double lb, double ub, double value,
                    int *forced, int *neighbours) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const double z = S.z, ft = S.ft;
  Lists L;
  *forced = 0;
  *neighbours = 0;
  int count = 0;
  // 1. Conflict-graph neighbours of the literal that the side makes true.
  ConflictGraph *g = ctx->conflicts;
  if (lb == 0.0 && ub == 1.0 && g && j < g->n) {
    const int N = g->n;
    std::vector<int> &nbr = S.nbrBuf;
    int cnt = 0;
    cgraph_neighbours(g, side ? j : j + N, &cnt, nbr.data());
    for (int t = 0; t < cnt; ++t) {
      const int c = nbr[t] < N ? nbr[t] : nbr[t] - N;
      if (c == j || c >= ctx->n || ctx->colCount[c] < 0 || !mpre_is_int(ctx, c)) continue;
      if (ctx->lb[c] != 0.0 || ctx->ub[c] != 1.0) continue;
      if (S.colMark[c]) {
        for (const int e : L.pre) S.colMark[e >= 0 ? e : -1 - e] = 0;
        return -1;
      }
      add_forced(S, L, c, nbr[t] >= N);
    }
    if (!L.pre.empty()) count = 1;
    *neighbours = static_cast<int>(L.pre.size());
  }
  // 2. The partner of a variable-bound pair.
  if (partner >= 0 && !S.colMark[partner] && ctx->colCount[partner] >= 0) {
    if (side) add_scan(S, L, partner);
    else add_forced(S, L, partner, false);
  }
  // 3. The rows of j.
  int upLocks = 0, downLocks = 0, otherLocks = 0, upRow = -1, downRow = -1;
  const bool lbFin = lb > -BB_ACT_INF, ubFin = ub < BB_ACT_INF;
  const double swing = lbFin && ubFin ? ub - lb : BB_INF;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    const int r = e.index;
    const double a = e.value;
    if (a == 0.0 || mpre_row_removed(ctx, r)) continue;
    if (lp->rowFlags[r] & BB_ROW_NONLINEAR) {
      ++otherLocks;
      continue;
    }
    mprb_fresh_row(ctx, r);
    const int s = lp->rowSense[r], n = lp->termCount[r];
    if (s == BB_SENSE_E) ++otherLocks;
    else if (s == BB_SENSE_N) continue;
    else if ((s == BB_SENSE_G ? -a : a) > 0) ++upLocks, upRow = r;
    else ++downLocks, downRow = r;
    // New residuals with j's contribution moved from its old bound to `value`.
    int fmin = lp->minCount[r], fmax = lp->maxCount[r];
    double rmin = lp->minResidual[r], rmax = lp->maxResidual[r];
    const double old = side ? lb : ub;
    const bool oldFin = side ? lbFin : ubFin;
    const bool onMin = (side && a > 0) || (!side && a < 0);  // the side of the activity that moved
    double &res = onMin ? rmin : rmax;
    int &fin = onMin ? fmin : fmax;
    if (oldFin) res -= a * (value - old);
    else ++fin, res -= a * value;
    const double delta = oldFin ? std::fabs(a * (value - old)) : BB_INF;
    int kind = class_kind(ctx, r, a, side, z);
    bool infeasible = false, done = false;
    if (s == BB_SENSE_E) {
      if (fmin == n && fmax == n) {
        infeasible = rmax - ft > rmin || rmax > ft || rmin < -ft;
        done = std::fabs(rmin - rmax) < z;
      }
    } else if (s == BB_SENSE_L) {
      infeasible = fmin == n && (rmin < -ft || (fmax == n - 1 && rmax - ft > rmin));
      done = fmax == n - 1 && (rmax > -z || (fmin == n && std::fabs(rmin - rmax) < z));
    } else {
      infeasible = fmax == n && (rmax > ft || (fmin == n - 1 && rmax - ft > rmin));
      done = fmin == n - 1 && (rmin < z || (fmax == n && std::fabs(rmin - rmax) < z));
    }
    if (infeasible) break;
    if (done || kind == 3) S.rowMark[r] = -2, S.rowList.push_back(r);
    if (done) continue;
    bool queued = false;
    // Forcing: the moved side of the row is at its limit with every term finite, so
    // each other column must sit at the bound that gives that limit.
    if (kind == 2 && n < 100) {
      const bool atMin = (s == BB_SENSE_L || s == BB_SENSE_E) && fmin == n && std::fabs(rmin) <= z * (1.0 + std::fabs(ctx->rhs[r]));
      const bool atMax = !atMin && (s == BB_SENSE_G || s == BB_SENSE_E) && fmax == n &&
                         std::fabs(rmax) <= z * (1.0 + std::fabs(ctx->rhs[r]));
      if (atMin || atMax) {
        for (const MpreEntry &c : lp->rowMatrix[r]) {
          if (c.index == j || c.value == 0.0 || ctx->colCount[c.index] < 0) continue;
          if (n >= 50 && ctx->colCount[c.index] > 3) continue;
          if (ctx->lb[c.index] == ctx->ub[c.index]) continue;
          add_forced(S, L, c.index, atMin ? c.value < 0 : c.value > 0);
          queued = true;
        }
      } else {
        kind = 1;
      }
    }
    // Scan entries: the moved side can have become tight.
    const int lim = S.noLimits ? 100 : 50;
    if ((kind == 0 || kind == 1 || kind == 2) && !queued && n < lim && delta > 0.0) {
      bool tight = false;
      const bool minMatters = s == BB_SENSE_L || s == BB_SENSE_E, maxMatters = s == BB_SENSE_G || s == BB_SENSE_E;
      if (onMin && minMatters && fmin >= n - 1)
        tight = rmin < std::fabs(a) * swing || delta > S.margin2[r];
      if (!onMin && maxMatters && fmax >= n - 1)
        tight = -rmax < std::fabs(a) * swing || delta > S.margin1[r];
      if (tight) {
        for (const MpreEntry &c : lp->rowMatrix[r]) {
          if (c.index == j || c.value == 0.0 || ctx->colCount[c.index] < 0) continue;
          add_scan(S, L, c.index);
          queued = true;
        }
      }
    }
    if (queued) {
      if (S.rowMark[r] == 0) S.rowList.push_back(r);
      S.rowMark[r] = position_in_row(ctx, r, j) + 1;
      ++count;
    }
  }
  // 4. A single locking row lets the dual argument of the propagation work.
  if (otherLocks == 0) {
    const double c = ctx->cost[j] * lp->objSign;
    if (!side && upLocks == 1 && downLocks >= 1 && c < -z && lp->termCount[upRow] == 3) count = std::max(count, 1);
    if (side && downLocks == 1 && upLocks >= 1 && c > z && lp->termCount[downRow] == 3) count = std::max(count, 1);
  }
  // The changed list: the forced prefix, then the scan part.
  S.chg.clear();
  for (const int e : L.pre) S.chg.push_back(e);
  *forced = static_cast<int>(S.chg.size());
  for (const int c : L.scan)
    if (c >= 0) S.chg.push_back(c);
  for (size_t t = 0; t < S.chg.size(); ++t) {
    const int e = S.chg[t];
    S.colMark[e >= 0 ? e : -1 - e] = static_cast<int>(t) + 1;
  }
  // 5. The bound of the side.
  if (count > 0) {
    if (side) mpre_set_lb(ctx, j, value);
    else mpre_set_ub(ctx, j, value);
  }
  return count;
}
