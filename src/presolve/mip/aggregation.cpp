// The aggregation record of two merged columns, the test whether a column's bounds are
// implied by its rows, the key comparators of the merge lists, and the merge and fixing
// steps that the column passes share.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"

// Folds column j into column k so that k stands for x_k + r x_j. mprb_merge_into reads both pairs
// of bounds through mprb_col_bounds, saves them with mprb_push_aggregation and then rewrites
// bounds, matrix, counts and rows. The push has to come first, since the record takes its bounds
// from the arrays that the merge overwrites. A negative colCount marks a removed column
// throughout. mprb_col_implied_free works from the row activity data, so the merge refreshes the
// affected rows once the new bounds are in place.
int mprb_push_aggregation(int j, int k, int s, int isInteger, double r, const double *lb,
                          const double *ub, PresolveRecord *record) {
  // The sign carries the integer flag: s = 4 is stored as 4 or, if integer, as -5. The extra -1
  // lets column 0 carry the flag too.
  const int code = isInteger ? -s - 1 : s;
  if (!pre_push_aggregate(record, j, k, code, lb[j], ub[j], lb[k], ub[k], r)) return 0;
  if (record->touchedCols) {
    if (j < record->nCols) record->touchedCols[j] |= 64u;
    if (k < record->nCols) record->touchedCols[k] |= 64u;
  }
  return 1;
}

// Takes j's own share out of each row's residuals and divides by its coefficient. For 2x + y = 10
// with x in [0, 3] and y in [4, 8], the minimum residual 6 gives x <= 3 and the maximum residual
// -4 + 6 = 2 gives x >= 1, so neither bound is needed. Without activity data every finite bound
// counts as needed.
void mprb_col_implied_free(MipPresolveCtx *ctx, int j, int *lowerNeeded, int *upperNeeded,
                           double *impliedLower, double *impliedUpper) {
  BbLpData *lp = ctx->lp;
  const double lb = ctx->lb[j], ub = ctx->ub[j];
  bool lbFinite = lb > -1e28, ubFinite = ub < 1e28;
  if (mpre_is_int(ctx, j)) {
    const int k = ctx->ip->colToInt[j];
    lbFinite = lbFinite && ctx->ip->intLower[k] > -2147483647;
    ubFinite = ubFinite && ctx->ip->intUpper[k] < 2147483646;
  }
  double L = lb, U = ub;
  bool foundL = false, foundU = false;
  if (!lp->minCount.empty() && ctx->colCount[j] >= 0) {
    for (const MpreEntry &e : lp->colMatrix[j]) {
      const int i = e.index;
      const double a = e.value;
      if (a == 0.0 || (lp->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR))) continue;
      if (lp->rowFlags[i] & BB_ROW_INEXACT) prop_activity_reset_row(lp, i, ctx->rhs.data(), ctx->colCount);
      int finMin = lp->minCount[i], finMax = lp->maxCount[i];
      const int terms = lp->termCount[i];
      double restMin = lp->minResidual[i], restMax = lp->maxResidual[i];
      double up = 0.0, lo = 0.0;
      bool upValid, loValid;
      if (a >= 0) {
        if (ubFinite) finMax -= 1, restMax += a * ub;
        if (lbFinite) finMin -= 1, restMin += a * lb;
        up = restMin / a;
        // The quotient is a bound only if all other terms of the row have finite contributions;
        // one infinite term leaves the residual incomplete.
        upValid = finMin == terms - 1;
        lo = restMax / a;
        loValid = finMax == terms - 1;
      } else {
        if (ubFinite) finMin -= 1, restMin += a * ub;
        if (lbFinite) finMax -= 1, restMax += a * lb;
        up = restMax / a;
        upValid = finMax == terms - 1;
        lo = restMin / a;
        loValid = finMin == terms - 1;
      }
      // A candidate formed by taking out a huge contribution has lost its digits.
      if (upValid && up <= U && (!lbFinite || std::fabs(a * lb) < 1e16)) U = up, foundU = true;
      if (loValid && lo >= L && (!ubFinite || std::fabs(a * ub) < 1e16)) L = lo, foundL = true;
    }
  }
  *impliedLower = L;
  *impliedUpper = U;
  *lowerNeeded = lb <= -1e28 || foundL ? 0 : 1;
  *upperNeeded = ub >= 1e28 || foundU ? 0 : 1;
}

namespace {

// Keys within 1e-10 of each other tie, so rounding noise does not decide the order.
int cmp_tol(double x, double y) {
  if (x > y + 1e-10) return 1;
  if (y > x + 1e-10) return -1;
  return 0;
}

}  // namespace

int mprb_cmp_key_then_index(const void *a, const void *b) {
  const MprbIndexKey *x = static_cast<const MprbIndexKey *>(a), *y = static_cast<const MprbIndexKey *>(b);
  const int c = cmp_tol(x->key, y->key);
  if (c) return c;
  return x->index < y->index ? -1 : x->index > y->index ? 1 : 0;
}

// A negative literal -x-1 sorts with its column x: 3 and -4 compare equal.
int mprb_cmp_literal_abs(const void *a, const void *b) {
  int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  if (x < 0) x = -x - 1;
  if (y < 0) y = -y - 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

int mprb_cmp_key_asc(const void *a, const void *b) {
  return cmp_tol(static_cast<const MprbKeyRec *>(a)->key, static_cast<const MprbKeyRec *>(b)->key);
}

// Infinite sides come out as exactly -1e30 or 1e30, which mprb_merge_into tests for. For an
// integer column the int bounds replace the real ones entirely.
void mprb_col_bounds(const MipPresolveCtx *ctx, int j, double *l, double *u) {
  *l = ctx->lb[j] > -1e28 ? ctx->lb[j] : -1e30;
  *u = ctx->ub[j] < 1e28 ? ctx->ub[j] : 1e30;
  if (mpre_is_int(ctx, j)) {
    const int k = ctx->ip->colToInt[j];
    const int il = ctx->ip->intLower[k], iu = ctx->ip->intUpper[k];
    *l = il <= -2147483646 ? -1e30 : static_cast<double>(il);
    *u = iu >= 2147483645 ? 1e30 : static_cast<double>(iu);
  }
}

namespace {

// Inward rounding of a merged integer bound with the 1e-5 tolerance.
double round_lo(double lo) {
  // Infinite bounds pass unchanged. Otherwise 2.3 becomes 3, while 2.000001 stays at 2 because it
  // exceeds 2 by less than the tolerance.
  if (lo <= -1e30 || lo >= 1e30) return lo;
  double t = lo >= 0 ? std::floor(lo) : std::floor(lo + 1e-5);
  if (t + 1e-5 <= lo) t += 1.0;
  return t;
}
double round_hi(double hi) {
  if (hi <= -1e30 || hi >= 1e30) return hi;
  double t = hi >= 0 ? std::floor(hi) : std::floor(hi + 1e-5);
  if (hi <= t - 1e-5) t -= 1.0;
  return t;
}

}  // namespace

int mprb_merge_into(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int k, double r) {
  const bool integer = mpre_is_int(ctx, j) && mpre_is_int(ctx, k);
  double lj, uj, lk, uk;
  mprb_col_bounds(ctx, j, &lj, &uj);
  mprb_col_bounds(ctx, k, &lk, &uk);
  const bool fl = lj > -1e30, fu = uj < 1e30;
  const bool kl = lk > -1e30, ku = uk < 1e30;
  double lo, hi;
  // A negative r swaps the ends of j: r = -2 with x_j in [0, 3] and x_k in [1, 4] gives [-5, 4].
  // One infinite end among the two used makes that side infinite.
  if (r >= 0) {
    lo = fl && kl ? r * lj + lk : -1e30;
    hi = fu && ku ? r * uj + uk : 1e30;
  } else {
    lo = fu && kl ? r * uj + lk : -1e30;
    hi = fl && ku ? r * lj + uk : 1e30;
  }
  if (!mprb_push_aggregation(j, k, k, integer ? 1 : 0, r, ctx->lb, ctx->ub, ctx->record)) return MPRE_NO_MEMORY;
  if (integer) {
    lo = round_lo(lo);
    hi = round_hi(hi);
  }
  mpre_keep_col_bounds(ctx, j);
  mpre_keep_col_bounds(ctx, k);
  // The edges speak of the old values of j and k, which the merged column no longer represents.
  if (ctx->conflicts) {
    if (j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
    if (k < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, k, 1);
  }
  // Column j leaves its rows.
  BbLpData *lp = ctx->lp;
  // Remembers j's live rows, because its column list is cleared before they can be refreshed.
  std::vector<int> rows;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i)) continue;
    auto &row = lp->rowMatrix[i];
    auto it = std::find_if(row.begin(), row.end(), [j](const MpreEntry &x) { return x.index == j; });
    if (it != row.end()) {
      row.erase(it);
      if (counts) counts->nnz -= 1;
    }
    rows.push_back(i);
  }
  lp->colMatrix[j].clear();
  ctx->colCount[j] = -1;
  if (counts) {
    counts->nvars -= 1;
    if (mpre_is_int(ctx, j)) counts->nint -= 1;
    if (ctx->isBinary[j]) counts->nbin -= 1;
  }
  ctx->isBinary[j] = 0;
  // Column k takes the merged bounds.
  ctx->lb[k] = lo;
  ctx->ub[k] = hi;
  if (mpre_is_int(ctx, k)) {
    const int s = ctx->ip->colToInt[k];
    // The cast is made only inside the int range; anything beyond becomes the infinite marker.
    ctx->ip->intLower[s] = lo > -2147483646.0 ? static_cast<int>(lo) : BB_INT_MINUS_INF;
    ctx->ip->intUpper[s] = hi < 2147483645.0 ? static_cast<int>(hi) : BB_INT_PLUS_INF;
  }
  // Two binaries merged with r = 1 give [0, 2], so k stops being binary.
  const bool demoted = ctx->isBinary[k] && !(lo == 0.0 && hi == 1.0);
  if (demoted) {
    ctx->isBinary[k] = 0;
    if (counts) counts->nbin -= 1;
  }
  for (const MpreEntry &e : lp->colMatrix[k]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i)) continue;
    const unsigned char c = lp->rowClass[i];
    if (demoted && c != 10 && c != 16 && c != 24) lp->rowClass[i] = 9;
  }
  for (int i : rows) mpre_refresh_row(ctx, i);
  for (const MpreEntry &e : lp->colMatrix[k]) mpre_refresh_row(ctx, e.index);
  ctx->boundsChanged = 1;
  return 1;
}

int mprb_fix_at_bound(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  // Written as a negation so that NaN is refused as well.
  if (!(std::fabs(v) < 1e28)) return MPRE_UNBOUNDED;
  if (ctx->colCount[j] < 0) return 1;
  mpre_keep_col_bounds(ctx, j);
  return mpre_fix_at(ctx, j, v, counts) ? 1 : MPRE_NO_MEMORY;
}

// Fixes members whose bounds have met and drops removed ones from cls. The column keep stays
// listed even when it is fixed.
int mprb_fix_met_members(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &cls, int keep) {
  ctx->boundsChanged = 1;
  for (size_t p = 0; p < cls.size();) {
    const int c = cls[p];
    if (ctx->colCount[c] >= 0 && ctx->lb[c] >= ctx->ub[c])
      if (!mpre_fix_at(ctx, c, ctx->lb[c], counts)) return MPRE_NO_MEMORY;
    if (ctx->colCount[c] < 0 && c != keep) {
      // The next member moves into position p, so p must not advance here.
      cls.erase(cls.begin() + static_cast<long>(p));
      continue;
    }
    ++p;
  }
  return 1;
}
