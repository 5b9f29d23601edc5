// Implied column bounds from row activities: each row of a column bounds the column
// when every other term of one side of its activity range is finite.  The ranges are
// taken from the bounds the caller separates under, so that the bounds found hold
// wherever those do.
#include <cmath>

#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "model/model.h"

int flow_column_implied_bounds(BnbContext *ctx, const double *lb, const double *ub, int j, double *L,
                               double *U) {
  if (!ctx || !lb || !ub || !L || !U) return 0;
  const BbLpData &lp = ctx->lpdata;
  *L = lb[j];
  *U = ub[j];
  if (j < 0 || j >= lp.nCols || !lp.rowMatrixReady) return 0;
  const BbIpData &ip = ctx->ipdata;
  auto integer = [&](int k) { return ip.colToInt && k < ip.colMapCapacity && ip.colToInt[k] >= 0; };
  auto lower_finite = [&](int k) { return lb[k] > -1e28 && (!integer(k) || lb[k] >= -2147483646.0); };
  auto upper_finite = [&](int k) { return ub[k] < 1e28 && (!integer(k) || ub[k] <= 2147483645.0); };
  const double *rhs = ctx->work_model->padB;
  double lower = -1e300, upper = 1e300;
  auto visit = [&](int r, double a) {
    if (a == 0.0 || r < 0 || r >= lp.nRows || static_cast<int>(lp.rowMatrix.size()) <= r) return;
    const unsigned fl = r < static_cast<int>(lp.rowFlags.size()) ? lp.rowFlags[static_cast<size_t>(r)] : 0u;
    if (fl & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) return;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) return;
    // The least and the largest activity of the row's other terms.
    double minRest = 0.0, maxRest = 0.0;
    bool minInf = false, maxInf = false;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || k < 0 || k >= lp.nCols) continue;
      const double c = e.value;
      if (c > 0.0) {
        if (lower_finite(k)) minRest += c * lb[k];
        else minInf = true;
        if (upper_finite(k)) maxRest += c * ub[k];
        else maxInf = true;
      } else {
        if (upper_finite(k)) minRest += c * ub[k];
        else minInf = true;
        if (lower_finite(k)) maxRest += c * lb[k];
        else maxInf = true;
      }
    }
    const double b = rhs[r];
    // a x_j <= b - minRest for 'L' and 'E' rows, a x_j >= b - maxRest for 'G' and 'E'.
    if (sense != BB_SENSE_G && !minInf) {
      const double v = (b - minRest) / a;
      if (a > 0.0) upper = std::fmin(upper, v);
      else lower = std::fmax(lower, v);
    }
    if (sense != BB_SENSE_L && !maxInf) {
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
