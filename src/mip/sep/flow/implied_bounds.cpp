// Implied column bounds from row activities: each row of a column, read as the equation
// activity + slack = right-hand side, bounds the column when every other term of one
// side of its activity range is finite.
#include <cmath>

#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"

int flow_column_implied_bounds(BnbContext *ctx, const double *lb, const double *ub, int j, double *L,
                               double *U) {
  if (!ctx || !lb || !ub || !L || !U) return 0;
  const BbLpData &lp = ctx->lpdata;
  *L = lb[j];
  *U = ub[j];
  if (j < 0 || j >= lp.nCols) return 0;
  const BbIpData &ip = ctx->ipdata;
  const bool integer = ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
  bool lFinite = lb[j] > -1e28, uFinite = ub[j] < 1e28;
  if (integer) {
    lFinite = lFinite && lb[j] >= -2147483646.0;
    uFinite = uFinite && ub[j] <= 2147483645.0;
  }
  const size_t mr = lp.termCount.size();
  if (mr == 0 || lp.minCount.size() < mr || lp.maxCount.size() < mr || lp.minResidual.size() < mr ||
      lp.maxResidual.size() < mr)
    return 0;
  double lower = -1e300, upper = 1e300;
  auto visit = [&](int r, double a) {
    if (a == 0.0 || r < 0 || static_cast<size_t>(r) >= mr) return;
    const unsigned fl = r < static_cast<int>(lp.rowFlags.size()) ? lp.rowFlags[static_cast<size_t>(r)] : 0u;
    if (fl & (BB_ROW_REMOVED | BB_ROW_NONLINEAR | BB_ROW_INEXACT)) return;
    if (lp.rowSense[static_cast<size_t>(r)] == BB_SENSE_N) return;
    const int T = lp.termCount[static_cast<size_t>(r)];
    int nMin = lp.minCount[static_cast<size_t>(r)], nMax = lp.maxCount[static_cast<size_t>(r)];
    double roomMin = lp.minResidual[static_cast<size_t>(r)], roomMax = lp.maxResidual[static_cast<size_t>(r)];
    // The column's own finite contributions leave both sides.
    if (a > 0.0) {
      if (uFinite) roomMax += a * ub[j], --nMax;
      if (lFinite) roomMin += a * lb[j], --nMin;
    } else {
      if (uFinite) roomMin += a * ub[j], --nMin;
      if (lFinite) roomMax += a * lb[j], --nMax;
    }
    if (a > 0.0) {
      if (nMin == T - 1) upper = std::fmin(upper, roomMin / a);
      if (nMax == T - 1) lower = std::fmax(lower, roomMax / a);
    } else {
      if (nMax == T - 1) upper = std::fmin(upper, roomMax / a);
      if (nMin == T - 1) lower = std::fmax(lower, roomMin / a);
    }
  };
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[static_cast<size_t>(j)]) visit(e.index, e.value);
  } else {
    KXmodel md = ctx->work_model;
    const int b0 = md->paiAcols[j];
    for (int k = b0; k < b0 + md->panAcols[j]; ++k)
      if (md->paiArows[k] >= 0 && md->paiArows[k] < lp.nRows) visit(md->paiArows[k], md->padAcoef[k]);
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
