// Implied column bounds from row activities: each row of a column bounds the column
// when every other term of one side of its activity range is finite.  The ranges are
// taken from the bounds the caller separates under, so that the bounds found hold
// wherever those do.
//
// Only the sides a row can bound are summed: an 'L' row bounds through its least
// activity, a 'G' row through its largest, and a side stops being read once one of its
// terms is infinite.  The flow set builders need the upper bound alone and ask for it
// without the lower side.
#include <cmath>

#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "model/model.h"

namespace {

// The tightest bounds of column j over its rows (wantLower / wantUpper choose the sides
// read); *lower and *upper stay at -1e300 and 1e300 when no row gives one.
void scan_rows(BnbContext *ctx, const double *lb, const double *ub, int j, bool wantLower, bool wantUpper,
               double *lowerOut, double *upperOut) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int *colToInt = ip.colToInt;
  const int mapCap = ip.colMapCapacity;
  const int nCols = lp.nCols;
  auto integer = [&](int k) { return colToInt && k < mapCap && colToInt[k] >= 0; };
  // A bound of an integer column counts only inside the integer range.
  auto lower_finite = [&](int k) { return lb[k] > -1e28 && (lb[k] >= -2147483646.0 || !integer(k)); };
  auto upper_finite = [&](int k) { return ub[k] < 1e28 && (ub[k] <= 2147483645.0 || !integer(k)); };
  const double *rhs = ctx->work_model->padB;
  const int nRowMat = static_cast<int>(lp.rowMatrix.size());
  const int nFlags = static_cast<int>(lp.rowFlags.size());
  double lower = -1e300, upper = 1e300;
  auto visit = [&](int r, double a) {
    if (a == 0.0 || r < 0 || r >= lp.nRows || nRowMat <= r) return;
    const unsigned fl = r < nFlags ? lp.rowFlags[static_cast<size_t>(r)] : 0u;
    if (fl & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) return;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) return;
    // a x_j <= b - minRest for 'L' and 'E' rows, a x_j >= b - maxRest for 'G' and 'E'.
    const bool needMin = sense != BB_SENSE_G && (a > 0.0 ? wantUpper : wantLower);
    const bool needMax = sense != BB_SENSE_L && (a > 0.0 ? wantLower : wantUpper);
    if (!needMin && !needMax) return;
    // The least and the largest activity of the row's other terms.
    double minRest = 0.0, maxRest = 0.0;
    bool minInf = !needMin, maxInf = !needMax;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || k < 0 || k >= nCols) continue;
      const double c = e.value;
      if (c > 0.0) {
        if (!minInf) {
          if (lower_finite(k)) minRest += c * lb[k];
          else minInf = true;
        }
        if (!maxInf) {
          if (upper_finite(k)) maxRest += c * ub[k];
          else maxInf = true;
        }
      } else {
        if (!minInf) {
          if (upper_finite(k)) minRest += c * ub[k];
          else minInf = true;
        }
        if (!maxInf) {
          if (lower_finite(k)) maxRest += c * lb[k];
          else maxInf = true;
        }
      }
      if (minInf && maxInf) return;
    }
    const double b = rhs[r];
    if (!minInf) {
      const double v = (b - minRest) / a;
      if (a > 0.0) upper = std::fmin(upper, v);
      else lower = std::fmax(lower, v);
    }
    if (!maxInf) {
      const double v = (b - maxRest) / a;
      if (a > 0.0) lower = std::fmax(lower, v);
      else upper = std::fmin(upper, v);
    }
  };
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[static_cast<size_t>(j)]) visit(e.index, e.value);
  } else {
    KXmodel md = ctx->work_model;
    const int b0 = md->paiAcols[j];
    for (int k = b0; k < b0 + md->panAcols[j]; ++k) visit(md->paiArows[k], md->padAcoef[k]);
  }
  *lowerOut = lower;
  *upperOut = upper;
}

}  // namespace

int flow_column_implied_bounds(BnbContext *ctx, const double *lb, const double *ub, int j, double *L,
                               double *U) {
  if (!ctx || !lb || !ub || !L || !U) return 0;
  *L = lb[j];
  *U = ub[j];
  if (j < 0 || j >= ctx->lpdata.nCols || !ctx->lpdata.rowMatrixReady) return 0;
  double lower = -1e300, upper = 1e300;
  scan_rows(ctx, lb, ub, j, true, true, &lower, &upper);
  int bits = 0;
  if (upper + 1e-6 < ub[j]) {
    *U = upper;
    bits |= 4;
  }
  if (lower - 1e-6 > lb[j]) {
    *L = lower;
    bits |= 2;
  }
  return bits;
}

int flow_column_implied_upper(BnbContext *ctx, const double *lb, const double *ub, int j, double *U) {
  if (!ctx || !lb || !ub || !U) return 0;
  *U = ub[j];
  if (j < 0 || j >= ctx->lpdata.nCols || !ctx->lpdata.rowMatrixReady) return 0;
  double lower = -1e300, upper = 1e300;
  scan_rows(ctx, lb, ub, j, false, true, &lower, &upper);
  if (upper + 1e-6 < ub[j]) {
    *U = upper;
    return 4;
  }
  return 0;
}
