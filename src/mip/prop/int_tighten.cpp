// Integer bound tightening from rows: the implied bounds of an integer column rounded
// to integers (with a tolerance that keeps 2.00005 at 2) and applied to the int32
// bounds, the row activities and, as asked, the double bounds and the model.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"
#include "model/model.h"

namespace {

bool lo_finite(int v) { return v >= -2147483646; }
bool up_finite(int v) { return v <= 2147483645; }

int clip_int(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

int prop_round_implied_lower(double L, double tol) {
  const double rtol = std::max(10.0 * tol, 1e-4);
  double q = std::floor(L);
  if (L - rtol > q) q += 1.0;
  return clip_int(q);
}

int prop_round_implied_upper(double U, double tol) {
  const double rtol = std::max(10.0 * tol, 1e-4);
  double q = std::floor(U);
  if (U + rtol > q + 1.0) q += 1.0;
  return clip_int(q);
}

int prop_tighten_from_rows(BbLpData *d, KXmodel model, int nInt, double tol, int useObjective,
                           double objLow, double objHigh, const int *intCols, const int *colToInt,
                           int *intLower, int *intUpper, const double *rhs, double *lower,
                           double *upper, double *buffer, const int *colMask, const int *colMask2,
                           int *nFixed, int writeBack, int toModel) {
  if (nFixed) *nFixed = 0;
  const int m = d->nRows, n = d->nCols;
  if (!(rhs && lower && upper)) {
    if (!buffer || !model) return 0;
    const bool bounds = !lower || !upper;
    if (KXgetLPData(model, nullptr, nullptr, nullptr, buffer, nullptr, nullptr, nullptr, nullptr,
                    nullptr, bounds ? buffer + m : nullptr, bounds ? buffer + m + n : nullptr) != 0)
      return 0;
    rhs = buffer;
    if (bounds) {
      lower = buffer + m;
      upper = buffer + m + n;
    }
  }
  std::vector<int> rows;
  std::vector<double> coefs;
  int changed = 0, fixed = 0;
  for (int t = 0; t < nInt; ++t) {
    const int j = intCols[t];
    int lo = intLower[t], up = intUpper[t];
    if (lo == up || (colMask && colMask[j] < 0) || (colMask2 && colMask2[j] < 0)) continue;
    prop_col_terms(d, j, &rows, &coefs);
    const int lf = lo_finite(lo), uf = up_finite(up);
    const double lb = lf ? lo : -BB_INF, ub = uf ? up : BB_INF;
    int haveL, haveU, rowL, rowU;
    double L, U;
    prop_int_col_implied_bounds(t, j, d, lower, upper, rhs, colToInt, intLower, intUpper, useObjective,
                                objLow, objHigh, static_cast<int>(rows.size()), rows.data(),
                                coefs.data(), colMask, lf, uf, lb, ub, &haveL, &haveU, &L, &U, &rowL,
                                &rowU, tol);
    prop_implied_bound_verify(d, lower, upper, rhs, colToInt, intLower, intUpper, colMask, &haveL,
                              &haveU, &L, &U, j, rowL, rowU, lf, uf, lb, ub, objLow, objHigh);
    bool hasLo = lf, hasUp = uf;
    int nl = lo, nu = up;
    bool applyL = false, applyU = false;
    if (haveL) {
      const int q = prop_round_implied_lower(lf ? std::max(L, lb) : L, tol);
      if (q >= -2147483646) {
        nl = q;
        hasLo = true;
        applyL = !lf || q > lo;
      }
    }
    if (haveU) {
      const int q = prop_round_implied_upper(uf ? std::min(U, ub) : U, tol);
      if (q <= 2147483645) {
        nu = q;
        hasUp = true;
        applyU = !uf || q < up;
      }
    }
    if (hasLo && hasUp && nu < nl) return -1;
    if (applyL) {
      prop_int_lb_changed(d, j, lo, nl);
      const double v = nl;
      if (toModel && model) (void)KXmodifyLowerBounds(model, 1, &j, &v);
      if (writeBack) lower[j] = v;
      intLower[t] = nl;
      changed = 1;
      if (intUpper[t] == nl) fixed += 1;
    }
    if (applyU) {
      prop_int_ub_changed(d, j, up, nu);
      const double v = nu;
      if (toModel && model) (void)KXmodifyUpperBounds(model, 1, &j, &v);
      if (writeBack) upper[j] = v;
      intUpper[t] = nu;
      changed = 1;
      if (intLower[t] == nu && !(applyL && intUpper[t] == nl)) fixed += 1;
    }
  }
  if (nFixed) *nFixed = fixed;
  return changed;
}
