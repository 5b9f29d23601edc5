// Bounds that the rows (and the objective under a cutoff) imply for one column, read
// from the row activity counters, with an exact rescan of the giving row whenever the
// counters may have lost precision.
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/mip_presolve.h"

namespace {

constexpr int NO_ROW = -2;
constexpr int OBJ_ROW = -1;

// Finite-contribution counts, residuals and the entry count (without the column) of
// one row or of the objective as a row.
struct Side {
  int fmin = 0, fmax = 0, k = 0;
  double rmin = 0.0, rmax = 0.0;
};

bool special_class(int c) {
  return c == 7 || c == 8 || c == 12 || c == 17 || c == 19 || c == 20 || c == 21 || c == 27;
}

// Takes column j's own shares (coefficient a, bounds l, u) out of the counters.
void take_out(Side *s, double a, double l, double u) {
  if (l > -1e28) {
    if (a > 0) s->rmin += a * l, --s->fmin;
    else s->rmax += a * l, --s->fmax;
  }
  if (u < 1e28) {
    if (a < 0) s->rmin += a * u, --s->fmin;
    else s->rmax += a * u, --s->fmax;
  }
}

// The candidates of a side with the column's share taken out.
void candidates(const Side &s, double a, bool *upOk, double *upV, bool *loOk, double *loV) {
  if (a > 0) {
    *upOk = s.fmin == s.k;
    *upV = s.rmin / a;
    *loOk = s.fmax == s.k;
    *loV = s.rmax / a;
  } else {
    *upOk = s.fmax == s.k;
    *upV = s.rmax / a;
    *loOk = s.fmin == s.k;
    *loV = s.rmin / a;
  }
}

// The objective as the row c x <= cutoff - constant (minimising) or c x >= cutoff -
// constant (maximising), counted exactly over the live columns other than j.
Side objective_side(const MipPresolveCtx *ctx, int j, double cutoff) {
  Side s;
  const bool minimise = ctx->lp->objSign > 0;
  double sumMin = 0.0, sumMax = 0.0;
  for (int q = 0; q < ctx->n; ++q) {
    const double c = ctx->cost[q];
    if (q == j || ctx->colCount[q] < 0 || c == 0.0) continue;
    ++s.k;
    const double l = ctx->lb[q], u = ctx->ub[q];
    const double lo = c > 0 ? l : u, hi = c > 0 ? u : l;
    if (lo > -1e28 && lo < 1e28) ++s.fmin, sumMin += c * lo;
    if (hi > -1e28 && hi < 1e28) ++s.fmax, sumMax += c * hi;
  }
  const double b = cutoff - ctx->lp->objConstant;
  s.rmin = -sumMin;
  s.rmax = -sumMax;
  // The slack is finite on the side that the cutoff caps.
  ++s.k;
  if (minimise) s.rmin += b, ++s.fmin;
  else s.rmax += b, ++s.fmax;
  return s;
}

// Counters of row r from the record, with column j's share still inside.
Side row_side(const BbLpData *lp, int r) {
  Side s;
  s.fmin = lp->minCount[r];
  s.fmax = lp->maxCount[r];
  s.rmin = lp->minResidual[r];
  s.rmax = lp->maxResidual[r];
  s.k = lp->termCount[r] - 1;
  return s;
}

double coef_in_row(const BbLpData *lp, int r, int j) {
  for (const BbEntry &e : lp->rowMatrix[r])
    if (e.index == j && e.value != 0.0) return e.value;
  return 0.0;
}

// An exact rescan of row r without column j: the side and its coefficient.
Side rescan_row(const MipPresolveCtx *ctx, int r, int j, double *a) {
  Side s;
  int cnt = 0;
  prop_row_activity_scan(ctx->lp, ctx->rhs.data(), ctx->lb, ctx->ub, ctx->ip->colToInt,
                         ctx->ip->intLower, ctx->ip->intUpper, r, ctx->colCount.data(), j, &cnt,
                         &s.fmax, &s.fmin, &s.rmax, &s.rmin, a);
  s.k = cnt;
  return s;
}

bool never_rescanned(const MipPresolveCtx *ctx, int r) {
  if (r == OBJ_ROW) return false;
  const int c = ctx->lp->rowClass[r];
  if (c == 1 || c == 3 || c == 4 || c == 6 || c == 15 || c == 22 || c == 26 || c == 28) return true;
  return (c == 2 || c == 25) && (ctx->lp->rowFlags[r] & 1u);
}

// Whether a large share of column j in row r may have cancelled against the residual.
bool inaccurate(const MipPresolveCtx *ctx, int r, double a, double l, double u, double tol) {
  const Side s = r == OBJ_ROW ? Side{} : row_side(ctx->lp, r);
  auto bad = [tol](double share, double res) {
    return std::fabs(share) > 1e8 && std::fabs(res + share) < std::fabs(share) * tol;
  };
  bool checkMax, checkMin;
  if (r == OBJ_ROW) {
    checkMax = ctx->lp->objSign < 0;
    checkMin = !checkMax;
  } else {
    const int sense = ctx->lp->rowSense[r];
    checkMax = sense != BB_SENSE_L;
    checkMin = sense == BB_SENSE_L || sense == BB_SENSE_E;
  }
  const double shareMax = a > 0 ? a * u : a * l, shareMin = a < 0 ? a * u : a * l;
  const bool maxFinite = a > 0 ? u < 1e28 : l > -1e28, minFinite = a < 0 ? u < 1e28 : l > -1e28;
  return (checkMax && maxFinite && bad(shareMax, s.rmax)) ||
         (checkMin && minFinite && bad(shareMin, s.rmin));
}

// The flag rule on a rescanned row: a counter value that was off is marked inexact,
// one that matched drops its unverified mark.
void flag_rule(MipPresolveCtx *ctx, int r, double exact, double checked) {
  if (r == OBJ_ROW) return;
  const double d = std::fabs(exact - checked);
  if (d > 1e-9) ctx->lp->rowFlags[r] |= BB_ROW_INEXACT;
  else if (d < 1e-14) ctx->lp->rowFlags[r] &= ~64u;
}

bool wants_rescan(const MipPresolveCtx *ctx, int r, double lo, double up, double a, double l,
                  double u, double tol) {
  if (r == NO_ROW || never_rescanned(ctx, r)) return false;
  const int cnt = r == OBJ_ROW ? ctx->n : ctx->lp->termCount[r];
  if (lo - tol > up) return true;
  if (std::fabs(lo - up) <= tol && cnt < 1000) return true;
  const bool unverified = r != OBJ_ROW && (ctx->lp->rowFlags[r] & 64u);
  return (inaccurate(ctx, r, a, l, u, tol) || unverified) && cnt < 100;
}

Side exact_side(const MipPresolveCtx *ctx, int r, int j, double cutoff, double *a) {
  if (r == OBJ_ROW) {
    *a = ctx->cost[j];
    return objective_side(ctx, j, cutoff);
  }
  return rescan_row(ctx, r, j, a);
}

}  // namespace

void pre_col_implied_bounds_verify(MipPresolveCtx *ctx, const double *lb, const double *ub,
                                   int *hasLo, int *hasUp, double *lo, double *up, int col,
                                   int loRow, int upRow, int, int, double l, double u,
                                   double cutoff) {
  (void)lb;
  (void)ub;
  const double tol = std::max(1e-10, mpre_zero_tol(ctx));
  bool upperDone = false;
  if (*hasLo && *lo > l && loRow != NO_ROW) {
    const double a0 = loRow == OBJ_ROW ? ctx->cost[col] : coef_in_row(ctx->lp, loRow, col);
    if (wants_rescan(ctx, loRow, *lo, *up, a0, l, u, tol)) {
      double a = 0.0;
      const Side s = exact_side(ctx, loRow, col, cutoff, &a);
      bool upOk = false, loOk = false;
      double upV = 0.0, loV = 0.0;
      if (a != 0.0) candidates(s, a, &upOk, &upV, &loOk, &loV);
      if (upRow == loRow) {
        if (upOk && *hasUp) {
          flag_rule(ctx, loRow, upV, *up);
          if (upV > *up && upV >= u) *hasUp = 0, *up = u;
          else *up = upV;
        } else {
          *hasUp = 0;
          *up = u;
        }
        upperDone = true;
      } else if (upOk && upV < *up - 1e-6 && (*hasUp || upV < u)) {
        if (*hasUp) flag_rule(ctx, loRow, upV, *up);
        *up = upV;
        *hasUp = 1;
        upperDone = true;
      }
      if (loOk) {
        flag_rule(ctx, loRow, loV, *lo);
        if (loV < *lo && loV <= l) *hasLo = 0, *lo = l;
        else *lo = loV;
      } else {
        *hasLo = 0;
        *lo = l;
      }
    }
  }
  if (upperDone || !*hasUp || !(*up < u) || upRow == NO_ROW) return;
  const double a0 = upRow == OBJ_ROW ? ctx->cost[col] : coef_in_row(ctx->lp, upRow, col);
  if (!wants_rescan(ctx, upRow, *lo, *up, a0, l, u, tol)) return;
  double a = 0.0;
  const Side s = exact_side(ctx, upRow, col, cutoff, &a);
  bool upOk = false, loOk = false;
  double upV = 0.0, loV = 0.0;
  if (a != 0.0) candidates(s, a, &upOk, &upV, &loOk, &loV);
  if (upOk) {
    flag_rule(ctx, upRow, upV, *up);
    if (upV <= *up || upV < u) *up = upV;
    else *hasUp = 0, *up = u;
  } else {
    *hasUp = 0;
    *up = u;
  }
  if (loOk && *hasLo) *lo = std::max(*lo, loV);
}

void pre_col_implied_bounds_rows(MipPresolveCtx *ctx, int col, int useObjective, double cutoff,
                                 int *hasLo, int *hasUp, double *lo, double *up,
                                 int *inSpecialRow, int *allSetRows) {
  BbLpData *lp = ctx->lp;
  const double l = ctx->lb[col], u = ctx->ub[col];
  *hasLo = *hasUp = 0;
  *lo = l;
  *up = u;
  *inSpecialRow = 0;
  *allSetRows = 1;
  int loRow = NO_ROW, upRow = NO_ROW;
  auto consider = [&](int r, double a, const Side &s0) {
    Side s = s0;
    // The objective's side is counted without the column already.
    if (r != OBJ_ROW) take_out(&s, a, l, u);
    bool upOk, loOk;
    double upV, loV;
    candidates(s, a, &upOk, &upV, &loOk, &loV);
    const bool tiny = std::fabs(a) < 1e-6;
    const double b = r == OBJ_ROW ? 0.0 : std::fabs(ctx->rhs[r]);
    auto acceptable = [&](double v) {
      if (v != 0.0 && tiny && std::fabs(a * v) < 1e-6) return false;
      return r == OBJ_ROW || std::max(std::fabs(v), 1.0) * 1e8 > b;
    };
    if (upOk && (upV < *up || (!*hasUp && upV < 1e8)) && acceptable(upV)) {
      *up = upV;
      *hasUp = 1;
      upRow = r;
    }
    if (loOk && (loV > *lo || (!*hasLo && loV > -1e8)) && acceptable(loV)) {
      *lo = loV;
      *hasLo = 1;
      loRow = r;
    }
  };
  const double cj = ctx->cost[col];
  if (useObjective && std::fabs(cj) > 1e-6 && lp->nonlinearObjTerms == 0)
    consider(OBJ_ROW, cj, objective_side(ctx, col, cutoff));
  for (const BbEntry &e : lp->colMatrix[col]) {
    const int r = e.index;
    const double a = e.value;
    // A free row has no slack in its counters, which then read like an equality's; it
    // bounds nothing.
    if ((lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) || lp->rowSense[r] == BB_SENSE_N) continue;
    if (std::fabs(a) <= 1e-8) continue;
    const int c = lp->rowClass[r];
    if (special_class(c)) *inSpecialRow = 1, *allSetRows = 0;
    else if (c != 16 && c != 24) *allSetRows = 0;
    if (lp->rowFlags[r] & BB_ROW_INEXACT) prop_activity_reset_row(lp, r, ctx->rhs.data(), ctx->colCount);
    consider(r, a, row_side(lp, r));
  }
  if (*hasUp && std::fabs(*up) > 1e-4 && *up > u - 1e-6) *hasUp = 0, *up = u, upRow = NO_ROW;
  if (*hasLo && std::fabs(*lo) > 1e-4 && *lo < l + 1e-6) *hasLo = 0, *lo = l, loRow = NO_ROW;
  pre_col_implied_bounds_verify(ctx, ctx->lb, ctx->ub, hasLo, hasUp, lo, up, col, loRow, upRow,
                                l > -1e28, u < 1e28, l, u, cutoff);
}

int pre_col_implied_bounds(const BbLpData *lp, const BbIpData *ip, const double *lb,
                           const double *ub, const double *rhs, int col, const int *skipRow,
                           double *newLo, double *newUp) {
  const double l = lb[col], u = ub[col];
  // The counters hold the column's share at its real bounds; that share comes out.
  (void)ip;
  const double L = l, U = u;
  bool haveUp = false, haveLo = false;
  double bestUp = 0.0, bestLo = 0.0;
  for (const BbEntry &e : lp->colMatrix[col]) {
    const int r = e.index;
    const double a = e.value;
    if (a == 0.0 || (lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR | BB_ROW_INEXACT)) ||
        lp->rowSense[r] == BB_SENSE_N)
      continue;
    if ((skipRow && skipRow[r]) || !(std::fabs(rhs[r]) < 1e8)) continue;
    Side s = row_side(lp, r);
    take_out(&s, a, L, U);
    bool upOk, loOk;
    double upV, loV;
    candidates(s, a, &upOk, &upV, &loOk, &loV);
    if (upOk && (!haveUp || upV <= bestUp)) haveUp = true, bestUp = upV;
    if (loOk && (!haveLo || loV >= bestLo)) haveLo = true, bestLo = loV;
  }
  int res = 0;
  *newLo = l;
  *newUp = u;
  if (haveUp && u > bestUp + 1e-6) *newUp = bestUp, res |= 4;
  if (haveLo && bestLo - 1e-6 > l) *newLo = bestLo, res |= 2;
  return res;
}

int pre_mark_col_rows(MipPresolveCtx *ctx, int col) {
  int stored = 0;
  for (const BbEntry &e : ctx->lp->colMatrix[col]) {
    if (e.value == 0.0) continue;
    ctx->lp->rowFlags[e.index] |= 0x200u;
    ++stored;
  }
  return stored;
}
