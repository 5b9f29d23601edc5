// The pivot row of a column of the elimination pass: the shortest acceptable equality
// row, a set-partitioning row whose other literals a second set row covers, or an
// inequality row that an optimum leaves tight.  On the way the bounds that the
// column's rows imply are gathered; when they pin the column it is fixed instead and
// the rows left with one entry become bounds.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "presolve/mip/eli.h"

namespace {

bool set_class(int c) { return c == 3 || c == 15; }

// Bounds of column j as the pass reads them (integer infinities mapped to 1e30).
void col_bounds(const EliPass *P, int j, double *l, double *u) {
  const MipPresolveCtx *ctx = P->ctx;
  *l = ctx->lb[j], *u = ctx->ub[j];
  if (mpre_is_int(ctx, j)) {
    if (*l <= -2147483646.0) *l = -BB_INF;
    if (*u >= 2147483645.0) *u = BB_INF;
  }
}

// Fixes column j at its (equal) bounds; 1, or 0 on memory failure.
int fix_col(EliPass *P, int j) {
  MipPresolveCtx *ctx = P->ctx;
  if (ctx->colCount[j] < 0) return 1;
  return mpre_is_int(ctx, j) ? pre_fix_col_value(ctx, ctx->record, j, P->counts)
                             : pre_fix_col_real(ctx, ctx->record, j, P->counts);
}

// New bounds of column j (activity counters follow); integer bounds written as given.
void set_bounds(EliPass *P, int j, double l, double u) {
  MipPresolveCtx *ctx = P->ctx;
  if (l > ctx->ub[j]) {
    mpre_set_ub(ctx, j, u);
    mpre_set_lb(ctx, j, l);
  } else {
    mpre_set_lb(ctx, j, l);
    mpre_set_ub(ctx, j, u);
  }
  ctx->boundsChanged = 1;
}

// Equality row i alone keeps the column of A within its finite bounds [lb, ub] for every value
// of its other columns.
bool row_keeps_bounds(EliPass *P, int i, double lb, double ub) {
  MpreRowAct act;
  const double a = P->rowPos[i] > 0 ? P->A[P->rowPos[i] - 1].value : 0.0;
  if (a == 0.0 || !mpre_row_act(P->ctx, i, &act)) return false;
  const int n = act.n;
  mpre_act_exclude(&act, a, lb, ub);
  const bool upFin = a > 0 ? act.nlo == n - 1 : act.nhi == n - 1;
  const bool loFin = a > 0 ? act.nhi == n - 1 : act.nlo == n - 1;
  const double up = a > 0 ? act.rmin / a : act.rmax / a, lo = a > 0 ? act.rmax / a : act.rmin / a;
  const bool loOk = lb <= -BB_INF || (loFin && lo >= lb - P->ztol);
  const bool upOk = ub >= BB_INF || (upFin && up <= ub + P->ztol);
  return loOk && upOk;
}

}  // namespace

bool mprb_eli_int_like(const EliPass *P, int j) {
  const MipPresolveCtx *ctx = P->ctx;
  return mpre_is_int(ctx, j) || (static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j]);
}

bool mprb_eli_nonlinear_col(const EliPass *P, int j) {
  const BbLpData *lp = P->ctx->lp;
  const unsigned f = static_cast<size_t>(j) < lp->colFlags.size() ? lp->colFlags[j] : 0u;
  return (f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) != 0;
}

int mprb_eli_singleton_row(EliPass *P, int i) {
  MipPresolveCtx *ctx = P->ctx;
  if (mpre_row_removed(ctx, i)) return 0;
  std::vector<MpreEntry> row;
  mprb_eli_load_row(P, i, &row, nullptr);
  if (row.size() != 1) return 0;
  const int k = row[0].index;
  const double a = row[0].value, v = ctx->rhs[i] / a;
  const int s = ctx->lp->rowSense[i];
  const bool isInt = mpre_is_int(ctx, k);
  double l = ctx->lb[k], u = ctx->ub[k];
  const double l0 = l, u0 = u;
  if (s == MPRE_SENSE_N) return 0;
  // An integer bound rounded within the integrality tolerance must still meet the row:
  // under a coefficient of 1e6 a bound of 9e-7 rounded to 0 leaves the row short by
  // whole units, and the column's other rows (its variable-bound row) are then broken
  // by that much at the reported point.  Such a bound moves on to the next integer.
  const double b = ctx->rhs[i], tol6 = std::max(1e-6, P->ftol);
  const auto miss = [&](double x) { return s * (a * x - b); };
  if (s != MPRE_SENSE_E) {
    if (s * a <= 0) {
      if (v > l) {
        if (v > u + P->ftol) return ~i;
        l = std::min(v, u);
        if (isInt && l > -2147483646.0) {
          l = std::ceil(l - P->itol);
          if (miss(l) > tol6) l += 1.0;
          if (l > u) return ~i;
        }
      }
    } else if (v < u) {
      if (v < l - (std::fabs(l) + 1.0) * P->ftol) return ~i;
      u = std::max(l, v);
      if (isInt && u < 2147483645.0) {
        u = std::floor(u + P->itol);
        if (miss(u) > tol6) u -= 1.0;
        if (u < l) return ~i;
      }
    }
  } else {
    if (l - P->ftol > v || v > u + P->ftol) return ~i;
    double x = std::min(std::max(v, l), u);
    if (isInt && std::fabs(x) < 2147483645.0) {
      const double r = std::trunc(x + (x >= 0 ? P->itol : -P->itol));
      if (std::fabs(r - v) > P->itol || std::fabs(b - a * r) > tol6) return ~i;
      x = r;
    }
    l = u = x;
  }
  pre_remove_row(ctx, i, P->counts);
  if (l != l0 || u != u0) set_bounds(P, k, l, u);
  if (ctx->colCount[k] >= 0 && std::fabs(ctx->ub[k] - ctx->lb[k]) < P->ztol && !fix_col(P, k)) return 3;
  return 1;
}

int mprb_eli_dual_row_test(EliPass *P, int j, int i, double *a) {
  MipPresolveCtx *ctx = P->ctx;
  *a = 0.0;
  const int s = ctx->lp->rowSense[i];
  if (s == MPRE_SENSE_E || s == MPRE_SENSE_N || mpre_row_removed(ctx, i)) return 0;
  if (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR) return 0;
  if (P->rowPos[i] > 0) *a = P->A[P->rowPos[i] - 1].value;
  if (std::fabs(*a) < 1e-4) return 0;
  const double t = std::max(P->ztol, std::min(1e-8, P->ftol));
  double l, u;
  col_bounds(P, j, &l, &u);
  MpreRowAct act;
  if (!mpre_row_act(ctx, i, &act)) return 0;
  const int len = act.n;
  mpre_act_exclude(&act, *a, l, u);
  // Row i made tight bounds x_j between P and Q.
  const double p = *a > 0 ? act.rmax / *a : act.rmin / *a;
  const double q = *a > 0 ? act.rmin / *a : act.rmax / *a;
  if (s == MPRE_SENSE_L ? act.nlo != len - 1 : act.nhi != len - 1) return 0;
  const int other = s == MPRE_SENSE_L ? act.nhi : act.nlo;
  if (other == len - 2 && p + t >= l && q - t <= u) return 2;
  if (s * *a > 0) return q - t <= u ? 1 : 0;
  return p + t >= l ? 1 : 0;
}

int mprb_eli_set_row_pair(EliPass *P, int j, int *row) {
  MipPresolveCtx *ctx = P->ctx;
  *row = -1;
  if (!mpre_is_int(ctx, j) || !ctx->isBinary[j]) return 0;
  // The first equality set row of j, and the first other set row.
  int r1 = -1, r2 = -1;
  for (const MpreEntry &e : P->A) {
    if (!set_class(ctx->lp->rowClass[e.index])) continue;
    if (r1 < 0 && ctx->lp->rowSense[e.index] == MPRE_SENSE_E) r1 = e.index;
    else if (r2 < 0) r2 = e.index;
  }
  if (r1 < 0 || r2 < 0) return 0;
  std::vector<int> &mark = P->colScratch;
  std::vector<MpreEntry> R1, R2;
  mprb_eli_load_row(P, r1, &R1, nullptr);
  mprb_eli_load_row(P, r2, &R2, nullptr);
  const double o1 = ctx->lp->rowClass[r1] == 15 ? -1.0 : 1.0, o2 = ctx->lp->rowClass[r2] == 15 ? -1.0 : 1.0;
  int marked = 0;
  bool hasJ = false;
  for (const MpreEntry &e : R1) {
    const int sg = e.value * o1 > 0 ? 1 : -1;
    mark[e.index] = e.index == j ? 2 * sg : sg;
    hasJ |= e.index == j;
    ++marked;
  }
  // R2 must cover the other literals of R1 without j: were j in R2, the substitution
  // would turn R2 into a row without them, and x_j >= 0 would no longer follow.
  int count = 0;
  for (const MpreEntry &e : R2) {
    const int sg = e.value * o2 > 0 ? 1 : -1;
    if (e.index == j || mark[e.index] == -sg) {
      count = -1;
      break;
    }
    if (mark[e.index] == sg) ++count;
  }
  for (const MpreEntry &e : R1) mark[e.index] = 0;
  if (hasJ && marked >= 2 && count == marked - 1) {
    *row = r1;
    return 1;
  }
  return 0;
}

int mprb_eli_choose_pivot_row(EliPass *P, int j, int rowLenMax, int fillBound, int *kind, int *row,
                              int *rowLen) {
  MipPresolveCtx *ctx = P->ctx;
  BbLpData *lp = ctx->lp;
  const double t1 = std::max(1e-5, P->ftol), t2 = std::min(1e-7, P->ftol);
  const bool intLike = mprb_eli_int_like(P, j), isInt = mpre_is_int(ctx, j);
  const int c = static_cast<int>(P->A.size());
  double lb, ub;
  col_bounds(P, j, &lb, &ub);
  double L = lb, U = ub;
  bool gotL = false, gotU = false, blocking = false, unsuited = false;
  int nUp = 0, nDown = 0, lastUp = -1, lastDown = -1, notes = 0;
  double amax = 0.0, amin = BB_INF, lastA = 0.0;
  int best = -1, bestLen = 0;
  double bestA = 0.0;
  *kind = 0, *row = -1, *rowLen = 0;
  mprb_eli_index_A(P, true);
  for (const MpreEntry &en : P->A) {
    const int i = en.index;
    const double a = en.value, aa = std::fabs(a);
    lastA = aa;
    if (lp->rowFlags[i] & BB_ROW_NONLINEAR) {
      blocking = true;
      continue;
    }
    const int s = lp->rowSense[i];
    if (s == MPRE_SENSE_N) continue;
    const int cls = lp->rowClass[i];
    if (s == MPRE_SENSE_E) blocking = true;
    else {
      if (cls == 12 && P->classFlag == 0 && !intLike) unsuited = true;
      if (s * a >= 0) ++nUp, lastUp = i;
      else ++nDown, lastDown = i;
    }
    amax = std::max(amax, aa);
    if (aa > 1e-10) amin = std::min(amin, aa);
    const int len = mprb_eli_row_len(P, i);
    // An equality candidate.
    const long est = static_cast<long>(c - 1) * (len - 1) - (c + len - 1);
    if (s == MPRE_SENSE_E && len <= rowLenMax && (P->rowMark[i] == 0 || c == 2) && std::fabs(ctx->rhs[i]) < 1e8 &&
        est < fillBound && amin > 1e-8 * aa && aa * 1e8 > amax) {
      bool loses = false;
      if (best >= 0) {
        if (len > bestLen) loses = true;
        else if (len == bestLen)
          loses = intLike ? P->rowPref[i] == 0 : aa <= bestA;
      }
      if (!loses) {
        const double thr = 0.001 * P->rowMax[i];
        const bool big = aa >= thr || len == 2 || (aa >= thr / 100 && len <= 4);
        bool take;
        if (!intLike) take = big;
        else if (big && !isInt && len == 2) take = true;
        else take = std::floor(aa + 0.5) >= 1.0 && (best < 0 || aa < bestA);
        if (take) best = i, bestLen = len, bestA = aa;
      }
    }
    // Bounds that row i implies on j.
    if (aa <= 1e-4) continue;
    MpreRowAct act;
    if (!mpre_row_act(ctx, i, &act)) continue;
    const int n = act.n;
    mpre_act_exclude(&act, a, lb, ub);
    if (n < std::min(act.nlo, act.nhi) - 1) continue;
    const bool upOk = a > 0 ? act.nlo == n - 1 : act.nhi == n - 1;
    const bool loOk = a > 0 ? act.nhi == n - 1 : act.nlo == n - 1;
    const double Up = a > 0 ? act.rmin / a : act.rmax / a;
    const double Lp = a > 0 ? act.rmax / a : act.rmin / a;
    const bool setRow = set_class(cls) && n - std::abs(s) >= 3;
    if (upOk && (gotU ? Up <= U : Up <= U + t2) && (U <= 1e8 || U <= Up / 1e8)) {
      U = std::min(U, Up), gotU = true;
      if (setRow) notes |= 4;
    }
    if (loOk && (gotL ? Lp >= L : Lp >= L - t2) && (L >= -1e8 || L >= Lp / 1e8)) {
      L = std::max(L, Lp), gotL = true;
      if (setRow) notes |= 2;
    }
  }
  if (isInt) {
    if (U < BB_ACT_INF) U = U + P->itol > std::floor(U) + 1 ? std::floor(U) + 1 : std::floor(U);
    if (L > -BB_ACT_INF) L = L - P->itol > std::floor(L) ? std::floor(L) + 1 : std::floor(L);
  }
  // Rows pin j to one value: it is fixed, and its rows left with one entry become bounds.
  // A continuous j counts as pinned only where the width its rows leave, with the
  // rounding of the pinned value, moves none of their terms by more than the feasibility
  // tolerance: a width of 3e-12 beside a coefficient of 1.6e12 still holds whole units of
  // the row's other columns, which a fixed j would settle by rounding.
  const double pinSpread = isInt ? 0.0 : amax * (std::fabs(U - L) + 4.0 * DBL_EPSILON * std::max(1.0, std::fabs(L)));
  if ((gotL || gotU) && std::fabs(U - L) < P->ztol && pinSpread <= P->ftol) {
    mprb_eli_index_A(P, false);
    if (L > ub + P->ftol || U < lb - P->ftol) {
      P->infeasible = 1;
      return -1;
    }
    const double v = std::min(std::max(L, lb), ub);
    set_bounds(P, j, v, v);
    const std::vector<MpreEntry> rowsOfJ = P->A;
    if (!fix_col(P, j)) return -3;
    std::vector<int> singles;
    for (const MpreEntry &e : rowsOfJ)
      if (!mpre_row_removed(ctx, e.index) && singles.size() < 100 &&
          mprb_eli_row_len(P, e.index) - std::abs(lp->rowSense[e.index]) == 1)
        singles.push_back(e.index);
    for (int i : singles) {
      const int r = mprb_eli_singleton_row(P, i);
      if (r > 2) return -3;
      if (r < 0) {
        P->infeasible = 1;
        return -1;
      }
    }
    return 2;
  }
  // Implied free: the rows keep j within both its bounds.
  const bool freeLo = lb <= -BB_INF || (gotL && L >= lb - P->ztol);
  const bool freeUp = ub >= BB_INF || (gotU && U <= ub + P->ztol);
  if (freeLo && freeUp && U > L + t1 && (lb <= -BB_ACT_INF || ub >= BB_ACT_INF || ub - lb > t1)) *kind = 1;
  // The value that postsolve computes from the pivot row meets j's bounds to rounding
  // only when that row alone implies them; bounds implied through other rows hold only
  // to the tolerance of the reduced solve, and the clamp onto them would move that
  // error into the pivot row.
  if (*kind == 1 && best >= 0 && !row_keeps_bounds(P, best, lb, ub)) *kind = 0;
  if (unsuited && best >= 0 && bestLen >= 3) {
    mprb_eli_index_A(P, false);
    P->colMark[j] |= ELI_COL_SEEN;
    return 0;
  }
  int pivot = best, pivotLen = bestLen;
  if (*kind == 0) {
    int R = -1;
    if (mprb_eli_set_row_pair(P, j, &R)) {
      const int lenR = mprb_eli_row_len(P, R);
      if (lenR > std::min(rowLenMax, 5) && lenR > bestLen && c > 2) *kind = 1;
      else *kind = 2, pivot = R, pivotLen = lenR, bestA = std::fabs(mpre_coef(ctx, R, j));
    }
  }
  // An inequality row that an optimum leaves tight.
  if ((pivot < 0 || *kind == 0) && !blocking && c <= 4) {
    pivot = -1;
    const double cp = ctx->cost[j] * lp->objSign;
    int tests[2] = {-1, -1};
    if (cp == 0.0) {
      if (nUp == 1) tests[0] = lastUp;
      if (nDown == 1) tests[1] = lastDown;
    } else if (nUp == 1 && nDown == 1) {
      tests[0] = cp < 0 ? lastUp : lastDown;
    }
    for (int R : tests) {
      if (R < 0 || pivot >= 0) continue;
      double aR = 0.0;
      const int d = mprb_eli_dual_row_test(P, j, R, &aR);
      const int lenR = mprb_eli_row_len(P, R);
      if (d == 2 && lenR - 1 <= rowLenMax && (P->rowMark[R] == 0 || c == 2) &&
          std::fabs(ctx->rhs[R]) < 1e8 &&
          static_cast<long>(c - 1) * (lenR - 1) - 2 * c - lenR + 3 < std::min(fillBound, 10) &&
          amin > 1e-8 * lastA && amax < 1e8 * lastA) {
        *kind = 1, pivot = R, pivotLen = lenR - 1, bestA = std::fabs(aR);
      }
    }
  }
  mprb_eli_index_A(P, false);
  P->colMark[j] |= ELI_COL_SEEN;
  if (*kind != 0) {
    if ((notes & 6) == 6 && c == 3) {
      bool allSet = true;
      for (const MpreEntry &e : P->A) allSet &= set_class(lp->rowClass[e.index]);
      if (allSet) *kind = 0;
    }
    if (*kind != 0) P->colMark[j] |= ELI_COL_ELIGIBLE;
  }
  if (pivot >= 0 && (*kind != 0 || pivotLen == 2) && amin > 1e-8 * bestA && amax < 1e8 * bestA) {
    *row = pivot, *rowLen = pivotLen;
    return 1;
  }
  return 0;
}
