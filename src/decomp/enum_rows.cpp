// Row tests of the enumeration of small integer sets: a row is judged from the activity
// counters of the branch-and-bound row record under the current bounds.
#include <cmath>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"

namespace {

// Outcome of testing one row. An equality row can give two scores, one for each side, which is why
// the array holds two; skipped rows leave nScores at zero.
struct RowVerdict {
  bool skipped = false, infeasible = false, redundant = false;
  int nScores = 0;
  double score[2] = {0.0, 0.0};
};

// Rebuilds an inexact row from the current bounds (integer columns by their int32
// bounds, the others by the working model's bounds).
void refresh_row(BnbContext *ctx, BbLpData *lp, int r, const double *rhs, const int *lo,
                 const int *up) {
  const KXmodel w = ctx->work_model;
  prop_activity_row_recompute(w, lp, w->padL, w->padU, rhs, ctx->ipdata.colToInt, lo, up, r);
}

// Reads counters and residuals from the row record instead of summing the row, so each bound
// change must reach the record before this runs.
RowVerdict judge(BnbContext *ctx, BbLpData *lp, int r, const double *rhs, const int *lo,
                 const int *up, double tol) {
  RowVerdict v;
  const int sense = lp->rowSense[r];
  const unsigned flags = lp->rowFlags.empty() ? 0u : lp->rowFlags[r];
  // Such a row restricts nothing, so it also counts as redundant. A nonlinear row is skipped
  // without that mark and so keeps its column from being reported as free of restrictions.
  if (sense == BB_SENSE_N || (flags & BB_ROW_REMOVED)) {
    v.skipped = v.redundant = true;
    return v;
  }
  if (flags & BB_ROW_NONLINEAR) {
    v.skipped = true;
    return v;
  }
  if (flags & BB_ROW_INEXACT) {
    if (static_cast<int>(lp->rowMatrix.size()) <= r) {
      v.skipped = true;
      return v;
    }
    refresh_row(ctx, lp, r, rhs, lo, up);
  }
  // Read only after the refresh above, which rewrites these entries for an inexact row.
  const int cTot = lp->termCount[r], cMin = lp->minCount[r], cMax = lp->maxCount[r];
  const double dMin = lp->minResidual[r], dMax = lp->maxResidual[r];
  const bool crossed = dMax - (std::fabs(dMax) + 1.0) * tol > dMin;
  if (sense == BB_SENSE_E) {
    // Needs both counters at the full term count; for example dMin = -0.5 with tol = 1e-6 then
    // rejects the row.
    v.infeasible = cMin == cTot && cMax == cTot && (dMin < dMax - tol || dMin < -tol || dMax > tol);
  } else if (sense == BB_SENSE_L) {
    v.infeasible = cMin == cTot && (dMin < -tol || (crossed && cMax == cTot - 1));
    v.redundant = cMax == cTot - 1 && dMax > -tol / 10.0;
  } else {
    if (crossed && cMin == cTot - 1) v.infeasible = cMax == cTot;
    else v.infeasible = cMax == cTot && dMax > tol;
    v.redundant = cMin == cTot - 1 && dMin < tol / 10.0;
  }
  // A larger score means less room. An L row with dMin = 2 scores -2, and one with dMin = 0.5
  // scores -0.5 and is the tighter.
  if ((sense == BB_SENSE_G || sense == BB_SENSE_E) && cMax == cTot) v.score[v.nScores++] = dMax;
  if ((sense == BB_SENSE_L || sense == BB_SENSE_E) && cMin == cTot) v.score[v.nScores++] = -dMin;
  return v;
}

// The comparison is strict, so the first row seen wins a tie.
void take_tightest(const RowVerdict &v, int r, double extra, int *best, double *bestScore) {
  for (int k = 0; k < v.nScores; ++k) {
    const double s = v.score[k] + extra;
    if (*best < 0 || s > *bestScore) {
      *best = r;
      *bestScore = s;
    }
  }
}

}  // namespace

// Returns -1 - r for an infeasible row r (row 4 gives -5), the row count plus one when every row
// is redundant, else 0. A column without rows therefore returns 1, not 0.
int dec_enum_check_column(BnbContext *ctx, int column, const double *rowRhs,
                          const int *currentLower, const int *currentUpper, double tol,
                          int *tightestRow, double *tightestScore,
                          const double *coefficientMaxima, int) {
  BbLpData *lp = &ctx->lpdata;
  int best = -1, rows = 0, redundant = 0, infeasible = -1;
  double bestScore = 0.0;
  prop_for_column(lp, column, [&](int r, double) {
    // The column walk has no early exit here, so the remaining rows are passed over once one has
    // failed.
    if (infeasible >= 0) return;
    ++rows;
    const RowVerdict v = judge(ctx, lp, r, rowRhs, currentLower, currentUpper, tol);
    if (v.infeasible) {
      infeasible = r;
      return;
    }
    if (v.redundant) ++redundant;
    // Adding the row's largest coefficient measures the room left after the biggest single step:
    // dMin = 2 with maximum 3 scores 1.
    if (!v.skipped) take_tightest(v, r, coefficientMaxima ? coefficientMaxima[r] : 0.0, &best, &bestScore);
  });
  if (tightestRow) *tightestRow = best;
  if (tightestScore) *tightestScore = bestScore;
  if (infeasible >= 0) return -1 - infeasible;
  if (redundant == rows) return rows + 1;
  return 0;
}

int dec_enum_check_rows(BnbContext *ctx, BbLpData *lp, const double *rowRhs,
                        const int *integerLower, const int *integerUpper, double tol, int,
                        int *tightestRow) {
  int best = -1;
  double bestScore = 0.0;
  for (int r = 0; r < lp->nRows; ++r) {
    const RowVerdict v = judge(ctx, lp, r, rowRhs, integerLower, integerUpper, tol);
    if (v.infeasible) {
      if (tightestRow) *tightestRow = best;
      // On this exit tightestRow holds the best of the rows before r, or -1.
      return -1 - r;
    }
    if (!v.skipped) take_tightest(v, r, 0.0, &best, &bestScore);
  }
  if (tightestRow) *tightestRow = best;
  return 0;
}
