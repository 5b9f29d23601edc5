// Classification of one row after it changed: from its activities (an inexact row is
// recomputed first, infeasibility is reported, redundancy recognised) or from its
// coefficients, bounds and right-hand side alone.  The caller stores the class.
#include <cmath>

#include "mip/prop/row_class_rules.h"

using namespace rowclass;

namespace {

// Early classes of a free, removed or nonlinear row; 0 for any other row.
int early_class(const BbLpData *d, int row) {
  const unsigned fl = d->rowFlags[row];
  // The order matters: a free row is redundant even when it is flagged nonlinear.
  if (d->rowSense[row] == BB_SENSE_N) return ROWCLASS_REDUNDANT;
  if (fl & ROWF_REMOVED) return (fl & ROWF_NONLINEAR) ? ROWCLASS_NONLINEAR : ROWCLASS_REDUNDANT;
  if (fl & ROWF_NONLINEAR) return ROWCLASS_NONLINEAR;
  return 0;
}

// Variant 1 may refresh and read the stored activities; variant 2 leaves them alone. Neither
// passes mark arrays to decide, so no priorities, set marks or pairwise flags are written here.
int classify_one(BbLpData *d, int row, int variant, double feasTol, double eqTol,
                 int allowBalance, int *colToInt, int *intLower, int *intUpper, int *infeasible,
                 double *lower, double *upper, double *rhs, int *colMask, unsigned *rowInfo) {
  // Outputs are reset before any return, so a caller never sees values from an earlier row.
  if (infeasible) *infeasible = 0;
  if (rowInfo) *rowInfo = 0;
  const int early = early_class(d, row);
  if (early) return early;
  // No model is supplied, so the recompute has to work from the caller's rhs and bounds.
  if (variant == 1 && (d->rowFlags[row] & ROWF_INEXACT))
    prop_activity_row_recompute(nullptr, d, lower, upper, rhs, colToInt, intLower, intUpper, row);
  const TermStats st =
      gather_terms(d, row, lower, upper, colToInt, colMask, true, rhs[row], false, d->coefTol);
  if (st.nOpen == 0) return ROWCLASS_REDUNDANT;
  const bool exact = !(d->rowFlags[row] & ROWF_INEXACT);
  if (variant == 1) {
    const int T = d->termCount[row], cmin = d->minCount[row], cmax = d->maxCount[row];
    const double rmin = d->minResidual[row], rmax = d->maxResidual[row];
    int bad = 0;
    switch (d->rowSense[row]) {
      case BB_SENSE_E:
        if (cmin == T && cmax == T) {
          if (rmax - feasTol > rmin || rmin < -feasTol || rmax > feasTol) bad = -1;
          // An infeasible verdict does not end the call, and a class is still returned: residuals
          // of -2 on both sides set *infeasible to -1 and also return the redundant class. The
          // caller must therefore look at *infeasible before using the class.
          if (infeasible && bad) *infeasible = bad;
          if (std::fabs(rmin - rmax) < eqTol) return ROWCLASS_REDUNDANT;
        }
        break;
      case BB_SENSE_L:
        if (cmin == T && (rmin < -feasTol || (rmax - feasTol > rmin && cmax == T - 1))) bad = -1;
        if (infeasible && bad) *infeasible = bad;
        // The greatest activity may exceed the right-hand side by a hundredth of feasTol, 1e-8 for
        // 1e-6, and the row still counts as redundant.
        if (cmax == T - 1 && rmax > -feasTol / 100.0) return ROWCLASS_REDUNDANT;
        break;
      case BB_SENSE_G:
        if (cmax == T && (rmax > feasTol || (rmax - feasTol > rmin && cmin == T - 1)))
          bad = -(row + 1);
        if (infeasible && bad) *infeasible = bad;
        if (cmin == T - 1 && rmin < feasTol / 100.0) return ROWCLASS_REDUNDANT;
        break;
      default: break;
    }
  }
  // Rows that returned earlier, redundant ones included, leave *rowInfo at 0.
  if (st.nFrac == 0 && rowInfo) *rowInfo = 1;
  Mode mode;
  mode.variant = variant;
  mode.haveRhs = true;
  // The net right-hand side comes from rhs and the fixed columns, so both variants compare the
  // same number whatever the stored residuals hold.
  mode.rFromStored = false;
  mode.allowBalance = variant == 1 && allowBalance != 0;
  return decide(d, row, st, mode, lower, upper, colToInt, colMask, eqTol, d->coefTol, feasTol,
                exact);
}

}  // namespace

int prop_classify_row(BbLpData *d, int row, double feasTol, double eqTol, int allowBalance,
                      int *colToInt, int *intLower, int *intUpper, int *infeasible, double *lower,
                      double *upper, double *rhs, int *colMask, unsigned *rowInfo) {
  return classify_one(d, row, 1, feasTol, eqTol, allowBalance, colToInt, intLower, intUpper,
                      infeasible, lower, upper, rhs, colMask, rowInfo);
}

int prop_classify_row_static(BbLpData *d, int row, double eqTol, int *colToInt, int *infeasible,
                             double *lower, double *upper, double *rhs, int *colMask,
                             unsigned *rowInfo) {
  // The null integer bounds are acceptable because only variant 1 recomputes. The tolerance 1e-7
  // does not influence the class, since the activity tests and the pairwise marking are both
  // skipped, and *infeasible is only ever set to 0.
  return classify_one(d, row, 2, 1e-7, eqTol, 0, colToInt, nullptr, nullptr, infeasible, lower,
                      upper, rhs, colMask, rowInfo);
}
