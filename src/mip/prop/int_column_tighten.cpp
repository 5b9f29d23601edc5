// Integer bound tightening of one column from its rows (and the objective range): the
// implied bounds rounded to integers and applied to the integer bounds, the row
// activities, the model when one is given and, as asked, the double bounds.
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"
#include "model/model.h"

// Implied bounds for the column are computed from its rows, passed through a verification step and
// rounded, and only then written. The result is -1 when the rounded bounds cross, 0 when nothing
// moved, 1 when a bound moved and 2 when the column became fixed. The crossing test comes before
// the first write here, so -1 leaves this column's bounds unapplied.
int prop_tighten_int_column(int j, BbLpData *d, KXmodel model, double tol, int useObjective, double objLow,
                            double objHigh, const int *colToInt, int *intLower, int *intUpper,
                            const double *rhs, double *lower, double *upper, const int *colMask,
                            int writeBack) {
  if (j < 0 || j >= d->nCols || !colToInt || !rhs || !lower || !upper) return 0;
  const int k = colToInt[j];
  if (k < 0 || (colMask && colMask[j] < 0)) return 0;
  const int lo = intLower[k], up = intUpper[k];
  if (lo == up) return 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(d, j, &rows, &coefs);
  // Integer bounds beyond these limits mean unbounded and are handed on as -BB_INF or BB_INF.
  const int lf = lo >= -2147483646, uf = up <= 2147483645;
  const double lb = lf ? lo : -BB_INF, ub = uf ? up : BB_INF;
  int haveL, haveU, rowL, rowU;
  double L, U;
  prop_int_col_implied_bounds(k, j, d, lower, upper, rhs, colToInt, intLower, intUpper, useObjective, objLow,
                              objHigh, static_cast<int>(rows.size()), rows.data(), coefs.data(), colMask, lf,
                              uf, lb, ub, &haveL, &haveU, &L, &U, &rowL, &rowU, tol);
  prop_implied_bound_verify(d, lower, upper, rhs, colToInt, intLower, intUpper, colMask, &haveL, &haveU, &L,
                            &U, j, rowL, rowU, lf, uf, lb, ub, objLow, objHigh);
  bool hasLo = lf, hasUp = uf, applyL = false, applyU = false;
  int nl = lo, nu = up;
  if (haveL) {
    // Taking the larger of L and the current bound keeps q from falling below lo, so a weaker
    // implied bound changes nothing.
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
  int result = applyL || applyU ? 1 : 0;
  if (applyL) {
    prop_int_lb_changed(d, j, lo, nl);
    const double v = nl;
    if (model) (void)KXmodifyLowerBounds(model, 1, &j, &v);
    if (writeBack) lower[j] = v;
    intLower[k] = nl;
    if (intUpper[k] == nl) result += 1;
  }
  if (applyU) {
    prop_int_ub_changed(d, j, up, nu);
    const double v = nu;
    if (model) (void)KXmodifyUpperBounds(model, 1, &j, &v);
    if (writeBack) upper[j] = v;
    intUpper[k] = nu;
    // When both bounds move, only this test can see the fixing: from [0, 5] to 3 and 3, the lower
    // step still compares with 5, and this one finds 3 == 3 and returns 2.
    if (intLower[k] == nu) result += 1;
  }
  return result;
}
