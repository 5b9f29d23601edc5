// One pass of continuous column bound tightening from the rows (and an objective
// range): crossing implied bounds prove infeasibility, a negligible range fixes the
// column, tighter bounds below 1e8 in magnitude are installed, and in relax mode huge
// finite bounds that the rows already imply are dropped.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"

// Walks the columns once, asks the rows for the implied range [IL, IU] of each open continuous
// column, and compares it with the stored range [L, U]. FL and FU tell whether a side comes from
// the rows, lf and uf whether the stored side is finite. Results go straight into lb and ub, so
// later columns are judged against bounds already tightened here. A return of -1 leaves those
// earlier changes in place and nChanged unwritten; otherwise the result is 1 or 0 for changed or
// not.
int prop_cont_bound_pass(BbLpData *d, double *lb, double *ub, const double *rowRhs, int haveLimit,
                         double limitLow, double limitHigh, const int *colToInt, const int *intLower,
                         const int *intUpper, int, int relaxMode, double t, double z,
                         const int *colStatus, const int *colStatus2, int maxColLength,
                         int *nChanged) {
  const double tSmall = std::min(t / 10.0, 1e-6), tBig = std::max(10.0 * t, 1e-6);
  int changed = 0, count = 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int j = 0; j < d->nCols; ++j) {
    const double L = lb[j], U = ub[j];
    if (L == U || (colStatus && colStatus[j] < 0) || (colStatus2 && colStatus2[j] < 0) ||
        (colToInt && colToInt[j] >= 0))
      continue;
    prop_col_terms(d, j, &rows, &coefs);
    // A limit of zero or less means columns of any length are handled.
    if (maxColLength > 0 && static_cast<int>(rows.size()) > maxColLength) continue;
    const int lf = L > -BB_ACT_INF, uf = U < BB_ACT_INF;
    int FL, FU, rowL, rowU;
    double IL, IU;
    prop_col_implied_bounds(j, d, lb, ub, rowRhs, colToInt, intLower, intUpper, haveLimit, limitLow,
                            limitHigh, static_cast<int>(rows.size()), rows.data(), coefs.data(), colStatus,
                            lf, uf, L, U, &FL, &FU, &IL, &IU, &rowL, &rowU);
    prop_implied_bound_verify(d, lb, ub, rowRhs, colToInt, intLower, intUpper, colStatus, &FL, &FU, &IL,
                              &IU, j, rowL, rowU, lf, uf, L, U, limitLow, limitHigh);
    // A side without an implied bound falls back to the stored one, and an implied bound weaker
    // than a finite stored one is discarded.
    if (!FL) IL = L;
    if (!FU) IU = U;
    if (FU && uf && IU > U) { FU = 0; IU = U; }
    if (FL && lf && IL < L) { FL = 0; IL = L; }
    // The crossing and range tests need a real number on both sides, so a half-open column skips
    // them.
    if (!((FU || uf) && (FL || lf))) goto bounds;
    if (IL > IU + t * (std::fabs(IU) + 1)) {
      // With t = 1e-6 and IU = 5, a crossing of 8e-6 is repaired below, while 2e-5 exceeds tBig =
      // 1e-5 and is infeasible.
      if (std::fabs(IU - IL) > tBig) return -1;
      if (FU && !FL) IU = std::max(IU, IL);
      else if (FL && !FU) IL = std::min(IL, IU);
      else if (IL == 0.0) IU = 0.0;
      else if (U > IL) { IU = U; FU = 0; }
      else {
        FL = 0;
        if (IU <= L) { IU = U; IL = L; FU = 0; }
        else IL = L;
      }
    }
    if (IU != IL && std::fabs(IU - IL) < z * (std::fabs(IU) + 1)) {
      bool keep = false;
      // Merging the range must not shift a remaining row by more than tSmall, so one large
      // coefficient is enough to prevent the fixing.
      for (size_t q = 0; q < rows.size() && !keep; ++q) {
        const int i = rows[q];
        if (i < 0 || i >= d->nRows || (d->rowFlags[i] & BB_ROW_REMOVED)) continue;
        if (((j < static_cast<int>(d->colFlags.size()) && (d->colFlags[j] & BB_COL_NONLINEAR)) &&
             (d->rowFlags[i] & BB_ROW_NONLINEAR)) ||
            std::fabs(coefs[q] * (IU - IL)) > tSmall)
          keep = true;
      }
      if (!keep) {
        const double v = (IU + IL) / 2;
        if (v == 0.0 || IL == 0.0) IU = IL = 0.0;
        else IU = IL = std::max(std::min(v, U), L);
      }
    }
    if (IU == IL) {
      const double v = IU;
      if (U != v) prop_ub_changed(d, j, U, v);
      if (L != v) prop_lb_changed(d, j, L, v);
      lb[j] = ub[j] = v;
      ++count;
      changed = 1;
      continue;
    }
    // A crossing within tolerance that was not merged must not be stored as lb > ub.
    if (IU < IL) continue;
  bounds:
    if (FU) {
      double nu = U;
      // The gain must exceed a relative margin: with U = 1000 and t = 1e-6, IU has to lie below
      // 999.999.
      if (uf && IU < U - std::max(1.0, std::fabs(U)) * t) {
        if (!relaxMode && IU < 1e8) nu = IU;
        else if (relaxMode && U > 1e16) nu = 1e30;
      } else if (!uf && !relaxMode && IU < 1e8) {
        nu = IU;
      }
      if (nu != U) {
        prop_ub_changed(d, j, U, nu);
        ub[j] = nu;
        ++count;
        changed = 1;
      }
    }
    if (FL && L < 1e8) {
      double nl = L;
      // An infinite bound has nothing to measure a gain against, so no margin applies.
      if (!lf) {
        if (!relaxMode && IL > -1e8) nl = IL;
      } else if (IL > L + std::max(1.0, std::fabs(L)) * t) {
        if (!relaxMode && IL > -1e8) nl = IL;
        else if (relaxMode && L < -1e16) nl = -1e30;
      }
      if (nl != L) {
        prop_lb_changed(d, j, L, nl);
        lb[j] = nl;
        changed = 1;
      }
    }
  }
  if (nChanged) *nChanged = count;
  return changed;
}
