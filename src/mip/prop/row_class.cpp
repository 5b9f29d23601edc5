// Classification of all rows: every row of the record gets its structural class from
// scratch, infeasible rows are detected on the way, and the marks that later passes
// read are written (integral rows and slacks, pairwise-conflict knapsacks, set-row
// membership of binaries, first branching priorities, set-covered rows).
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/row_class_rules.h"
#include "model/model.h"

using namespace rowclass;

namespace {

// Whether the stored activities of row i declare it infeasible, inconsistent or
// redundant (the test that makes a delicate row worth recomputing).
bool stored_values_suspect(const BbLpData *d, int i, double feasTol) {
  // Residuals are right-hand side minus activity, so on a consistent row minResidual is not below
  // maxResidual. With right-hand side 5 and a least activity of 7, minResidual is -2 and no point
  // can meet a <= row.
  const int T = d->termCount[i], cmin = d->minCount[i], cmax = d->maxCount[i];
  const double rmin = d->minResidual[i], rmax = d->maxResidual[i];
  switch (d->rowSense[i]) {
    case BB_SENSE_E:
      return cmin == T && cmax == T &&
             (rmax - feasTol > rmin || rmin < -feasTol || rmax > feasTol);
    // A complete L row counts T on the min side but only T - 1 on the max side, and a G row the
    // reverse, so a residual is trusted only when its own count is reached.
    case BB_SENSE_L:
      return (cmin == T && (rmin < -feasTol || (rmax - feasTol > rmin && cmax == T - 1))) ||
             (cmax == T - 1 && rmax > feasTol);
    case BB_SENSE_G:
      return (cmax == T && (rmax > feasTol || (rmax - feasTol > rmin && cmin == T - 1))) ||
             (cmin == T - 1 && rmin < -feasTol);
    default: return false;
  }
}

// Activity tests of an exact row: 1 infeasible, 2 redundant, 0 neither.
int activity_verdict(const BbLpData *d, int i, double feasTol, double eqTol, double tSmall) {
  const int T = d->termCount[i], cmin = d->minCount[i], cmax = d->maxCount[i];
  const double rmin = d->minResidual[i], rmax = d->maxResidual[i];
  switch (d->rowSense[i]) {
    case BB_SENSE_E:
      if (cmin == T && cmax == T) {
        if (rmax - feasTol > rmin || rmin < -feasTol || rmax > feasTol) return 1;
        // Infeasibility was ruled out just above, so equal residuals here are also close to zero:
        // the activity is constant and matches the right-hand side.
        if (std::fabs(rmin - rmax) < eqTol) return 2;
      }
      return 0;
    case BB_SENSE_L:
      if (cmin == T && (rmin < -feasTol || (rmax - feasTol > rmin && cmax == T - 1))) return 1;
      if (cmax == T - 1 && rmax > -tSmall) return 2;
      return 0;
    case BB_SENSE_G:
      if (cmax == T && (rmax > feasTol || (rmax - feasTol > rmin && cmin == T - 1))) return 1;
      if (cmin == T - 1 && rmin < tSmall) return 2;
      return 0;
    default: return 0;
  }
}

}  // namespace

// Rows are classified in index order, and the set-covered count follows in a second loop because
// it needs setRowOf complete. An infeasible row ends the call at once: later rows keep their old
// class, and *nSetRows and *maxSetCover are not written.
int prop_classify_all_rows(BbLpData *d, KXmodel model, unsigned char *rowClass, int *nSetRows,
                           int *maxSetCover, double feasTol, double eqTol, int allowBalance,
                           int *colToInt, int *intLower, int *intUpper, int *priority,
                           int *infeasibleRow, double *lower, double *upper, double *rhs,
                           int rhsIsNet, double *boundBuffer, int *setRowOf) {
  const int n = d->nCols, m = d->nRows;
  if (infeasibleRow) *infeasibleRow = 0;
  if (!lower) {
    if (!model || !boundBuffer) return KXERR_INTERNAL_ERROR;
    if (n > 0 && KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, boundBuffer, boundBuffer + n) != 0)
      return KXERR_INTERNAL_ERROR;
    // The buffer must hold 2 * nCols doubles, lower bounds first. Only a null lower triggers this,
    // so a caller passing lower must pass upper too.
    lower = boundBuffer;
    upper = boundBuffer + n;
  }
  if (!rowClass) rowClass = d->rowClass.data();
  const double zt = d->coefTol;
  // With feasTol 1e-6 this gives 1e-8; with a loose 1e-3 the cap of 1e-6 applies, so redundancy
  // stays a strict test.
  const double tSmall = std::min(feasTol / 100.0, 1e-6);
  // An entry of 0 means unmarked, 1 to m names set row i + 1, and a value above m is the pairing
  // mark m + 1 + binary left by class-12 rows.
  for (int j = 0; j < n; ++j) setRowOf[j] = 0;
  if (priority)
    for (int j = 0; j < n; ++j) priority[j] = 0;
  int sets = 0;
  Mode mode;
  mode.variant = 0;
  mode.haveRhs = rhs != nullptr || model != nullptr;
  mode.rFromStored = rhs == nullptr;
  mode.allowBalance = allowBalance != 0;
  mode.priority = priority;
  mode.setRowOf = setRowOf;
  mode.nSetRows = &sets;
  const bool canRecompute = !((rhs == nullptr || rhsIsNet) && model == nullptr);
  // A right-hand side already net of fixed columns is not handed to the recompute; null is passed
  // instead, and canRecompute then insists on a model.
  const bool fromModel = rhs == nullptr || rhsIsNet;
  const bool hasFlags2 = static_cast<int>(d->rowFlags2.size()) >= m;
  for (int i = 0; i < m; ++i) {
    unsigned &fl = d->rowFlags[i];
    // Cleared before the early exits below, so a row that leaves the loop early cannot keep a mark
    // from a previous pass.
    fl &= ~ROWF_INTEGRAL;
    if (hasFlags2) d->rowFlags2[i] &= ~ROWF2_PAIRWISE;
    const int s = d->rowSense[i];
    if (s == BB_SENSE_N) {
      rowClass[i] = ROWCLASS_REDUNDANT;
      continue;
    }
    if (fl & ROWF_REMOVED) {
      rowClass[i] = (fl & ROWF_NONLINEAR) ? ROWCLASS_NONLINEAR : ROWCLASS_REDUNDANT;
      continue;
    }
    if (fl & ROWF_NONLINEAR) {
      rowClass[i] = ROWCLASS_NONLINEAR;
      continue;
    }
    if (canRecompute) {
      bool redo = (fl & ROWF_INEXACT) != 0;
      // rowClass[i] still holds the class from before this pass, so it must be read before the
      // row's new class is stored.
      if (!redo && (fl & ROWF_DELICATE) && !prop_unit_row_class(rowClass[i]))
        redo = stored_values_suspect(d, i, feasTol);
      if (redo)
        prop_activity_row_recompute(model, d, lower, upper, fromModel ? nullptr : rhs, colToInt,
                                    intLower, intUpper, i);
    }
    const double b = rhs ? rhs[i] : model ? model->padB[i] : 0.0;
    const TermStats st = gather_terms(d, i, lower, upper, colToInt, nullptr, mode.haveRhs, b,
                                      rhsIsNet != 0 && rhs != nullptr, zt);
    // Read after the recompute through the reference fl, so a change it makes to the flag counts.
    const bool exact = !(fl & ROWF_INEXACT);
    bool redundant = false;
    // With no open term the net right-hand side decides alone, without the activities: 2x <= 3
    // with x fixed at 2 leaves -1, which is infeasible.
    if (st.nOpen == 0 && mode.haveRhs) {
      const double v = st.res;
      const bool bad = (s == BB_SENSE_E && std::fabs(v) > feasTol) ||
                       (s == BB_SENSE_L && v < -feasTol) || (s == BB_SENSE_G && v > feasTol);
      if (bad) {
        if (infeasibleRow) *infeasibleRow = -(i + 1);
        return 0;
      }
      redundant = true;
    } else if (exact) {
      const int verdict = activity_verdict(d, i, feasTol, eqTol, tSmall);
      if (verdict == 1) {
        if (infeasibleRow) *infeasibleRow = -(i + 1);
        return 0;
      }
      redundant = verdict == 2;
    }
    if (redundant) {
      rowClass[i] = ROWCLASS_REDUNDANT;
      continue;
    }
    if (st.nFrac == 0) {
      fl |= ROWF_INTEGRAL;
      const double ar = std::fabs(st.res);
      // The slack becomes integral when all open columns are integer, their coefficients integral
      // and the net right-hand side is within zt of an integer; 2.5 rounds to 3 and fails by 0.5.
      // colToInt therefore needs nCols + nRows entries whenever a model is given, and an entry
      // that is already nonnegative is kept.
      if (st.nCont == 0 && model && colToInt && colToInt[n + i] < 0 &&
          std::fabs(ar - std::trunc(ar + 0.5)) < zt)
        colToInt[n + i] = i;
    }
    rowClass[i] = static_cast<unsigned char>(
        decide(d, i, st, mode, lower, upper, colToInt, nullptr, eqTol, zt, feasTol, exact));
  }
  // Rows that hold many columns of set rows.
  int cover = 0;
  for (int i = 0; i < m; ++i) {
    const int c = rowClass[i];
    if (c == ROWCLASS_SETPACK) {
      cover = std::max(cover, static_cast<int>(d->rowMatrix[i].size()));
      continue;
    }
    switch (c) {
      case 1: case 4: case 6: case 7: case 8: case 10: case 11: case 12: case 14: case 16:
      case 17: case 18: case 19: case 20: case 21: case 22: case 24: case 26: case 27: case 28:
        continue;
      default: break;
    }
    int k = 0;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int v = setRowOf[decode(e.index)];
      // Marks above m are class-12 pairings, not set rows, and must not be counted.
      if (v >= 1 && v <= m) ++k;
    }
    if (k > 3) {
      d->rowFlags[i] |= ROWF_SET_COVERED;
      cover = std::max(cover, k);
    }
  }
  if (nSetRows) *nSetRows = sets;
  if (maxSetCover) *maxSetCover = cover;
  return 0;
}
