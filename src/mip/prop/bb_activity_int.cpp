// Row activities with the int32 bounds of integer columns: the incremental updates
// after an integer bound change, the recomputation of all rows (and the objective)
// from given bounds, and the one-row and objective scans that leave one column out.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "model/model.h"

namespace {

// The two or three int values at each end of the range stand for infinity: -2147483646 and below
// for a lower bound, 2147483645 and above for an upper one.
bool int_lower_finite(int v) { return v > -2147483646; }
bool int_upper_finite(int v) { return v < 2147483645; }

// The 1e-6 added before truncation catches values just below an integer: 2.9999995 truncates to 3
// and is integral, while 2.5 leaves 0.5.
bool not_integral(double p) {
  const double a = std::fabs(p);
  return std::fabs(a - std::trunc(a + 1e-6)) > 1e-6;
}

// Rows made only of binaries or of integers with unit coefficients.
bool unit_class(const BbLpData *d, int r) {
  if (r >= static_cast<int>(d->rowClass.size())) return false;
  switch (d->rowClass[r]) {
    case 1: case 2: case 3: case 4: case 6: case 15: case 22: case 23: case 26: case 28: return true;
    default: return false;
  }
}

// The override array wins over the model's costs. A column past the model's own columns, or a
// record with no objective source, has cost 0.
double obj_coef(const BbLpData *d, int j) {
  if (d->objOverride) return d->objOverride[j];
  if (d->objModel && d->objModel->padC && j < d->objModel->nVars) return d->objModel->padC[j];
  return 0.0;
}

// Prefers the record's column lists and falls back to the model's column-wise matrix. Only the
// fallback drops rows at or beyond nRows, so a callback that indexes row arrays must check the row
// itself.
template <typename F> void for_column(const BbLpData *d, int j, F f) {
  if (j < static_cast<int>(d->colMatrix.size()) && !d->colMatrix.empty()) {
    for (const BbEntry &e : d->colMatrix[j]) f(e.index, e.value);
    return;
  }
  const KXmodel m = d->model;
  if (!m || j >= m->nVars) return;
  const int b = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (m->paiArows[p] < d->nRows) f(m->paiArows[p], m->padAcoef[p]);
}

// One integer bound change; lowerBound tells which bound moved.
void int_changed(BbLpData *d, int j, int o, int w, bool lowerBound) {
  // The residuals hold the right-hand side minus coefficient times bound, so a move changes them
  // by a * (old - new), an infinite bound counting as 0. Raising a lower bound from 2 to 5 under
  // coefficient 3 gives dd = -3 and lowers the minimum residual by 9. Going from infinite to 4
  // gives dd = -4 and k = 1, as one more term is finite.
  const bool of = lowerBound ? int_lower_finite(o) : int_upper_finite(o);
  const bool wf = lowerBound ? int_lower_finite(w) : int_upper_finite(w);
  if (!of && !wf) return;
  const double dd = (of ? static_cast<double>(o) : 0.0) - (wf ? static_cast<double>(w) : 0.0);
  const int k = (wf ? 1 : 0) - (of ? 1 : 0);
  if (d->minResidual.empty()) return;
  for_column(d, j, [&](int r, double a) {
    if (r < 0 || r >= d->nRows || a == 0.0) return;
    unsigned &fl = d->rowFlags[r];
    // Once a row is inexact its residuals are no longer kept up; they mean nothing until a
    // recompute clears the flag.
    if ((fl & BB_ROW_INEXACT) || (fl & BB_ROW_REMOVED) || d->rowSense[r] == BB_SENSE_N) return;
    const double p = dd * a;
    if (wf && !unit_class(d, r) && ((dd > 1000.0 && not_integral(p)) || std::fabs(a) > 1e8))
      fl |= BB_ROW_DELICATE;
    // The flag is set after the test above, so this update still goes in and the following ones
    // are skipped.
    if (wf && std::fabs(p) > 1e8) fl |= BB_ROW_INEXACT;
    // A lower bound feeds the minimum side of positive entries, an upper bound that of
    // negative ones.
    const bool minSide = lowerBound ? a > 0.0 : a < 0.0;
    if (minSide) {
      d->minResidual[r] += p;
      d->minCount[r] += k;
    } else {
      d->maxResidual[r] += p;
      d->maxCount[r] += k;
    }
  });
  const double c = obj_coef(d, j);
  if (!(std::fabs(c) > d->coefTol) || (d->objFlags & BB_ROW_INEXACT)) return;
  d->objUpdateCount += 1;
  // Rounding gathers with each update, so the running objective is given up after a quarter of
  // objCount updates, but not before 10000. With 100000 terms the limit is 25000. A full recompute
  // resets the counter.
  if (d->objUpdateCount > std::max(d->objCount / 4, 10000) && (lowerBound || d->objCount > 10))
    d->objFlags |= BB_ROW_INEXACT;
  const double P = dd * c;
  if (wf && ((dd > 1000.0 && not_integral(P)) || std::fabs(c) > 1e8)) d->objFlags |= BB_ROW_DELICATE;
  if (d->objFlags & BB_ROW_INEXACT) return;
  const bool minSide = lowerBound ? c > 0.0 : c < 0.0;
  double &R = minSide ? d->objMinResidual : d->objMaxResidual;
  // Detects cancellation: with P = 1e9 and a sum R + P of 5000, the remainder is below 1e-5 * |P|
  // = 10000 and few of its digits can be relied on.
  if (wf && std::fabs(P) > 1e8 && 1e-5 * std::fabs(P) > std::fabs(R + P)) d->objFlags |= BB_ROW_INEXACT;
  R += P;
  (minSide ? d->objMinCount : d->objMaxCount) += k;
}

// Counts and residuals of one row while it is summed. A side is complete, with each term finite,
// exactly when its count equals term; otherwise its residual covers just the finite part.
struct Side {
  int term = 0, minC = 0, maxC = 0;
  double minR = 0.0, maxR = 0.0;
};

// Each finite bound goes to one side, chosen by the sign of a. With right-hand side 10, a = -2 and
// bounds 1 to 4, minR becomes 10 + 8 = 18 and maxR 10 + 2 = 12. An infinite bound raises term but
// not the count, which leaves that side incomplete.
void contribute(Side *s, double a, double l, double u) {
  if (a == 0.0) return;
  s->term += 1;
  if (l > -BB_ACT_INF) {
    if (a > 0.0) {
      s->minC += 1;
      s->minR -= a * l;
    } else {
      s->maxC += 1;
      s->maxR -= a * l;
    }
  }
  if (u < BB_ACT_INF) {
    if (a < 0.0) {
      s->minC += 1;
      s->minR -= a * u;
    } else {
      s->maxC += 1;
      s->maxR -= a * u;
    }
  }
}

// An inequality counts as having one extra term that is finite on one side only. For an L row maxC
// can thus never reach term, so its maximum side never looks complete.
void row_start(const BbLpData *d, int i, double rhs, Side *s) {
  *s = Side();
  s->minR = s->maxR = rhs;
  if (d->rowSense[i] == BB_SENSE_L) {
    s->term = 1;
    s->minC = 1;
  } else if (d->rowSense[i] == BB_SENSE_G) {
    s->term = 1;
    s->maxC = 1;
  }
}

void store_row(BbLpData *d, int i, const Side &s) {
  d->termCount[i] = s.term;
  d->minCount[i] = s.minC;
  d->maxCount[i] = s.maxC;
  d->minResidual[i] = s.minR;
  d->maxResidual[i] = s.maxR;
}

}  // namespace

// An integer column reads its int32 bounds by slot, and its entries in the double arrays are
// ignored. A null colToInt means that each column uses the doubles.
void prop_col_bounds(int j, const double *lower, const double *upper, const int *colToInt,
                     const int *intLower, const int *intUpper, double *l, double *u) {
  const int k = colToInt ? colToInt[j] : -1;
  if (k >= 0) {
    *l = int_lower_finite(intLower[k]) ? intLower[k] : -BB_INF;
    *u = int_upper_finite(intUpper[k]) ? intUpper[k] : BB_INF;
  } else {
    *l = lower[j];
    *u = upper[j];
  }
}

// Takes the model column, not the integer slot. oldLower must be the bound the residuals currently
// contain, because only the difference is applied; the bound arrays are not touched.
void prop_int_lb_changed(BbLpData *d, int col, int oldLower, int newLower) {
  int_changed(d, col, oldLower, newLower, true);
}

void prop_int_ub_changed(BbLpData *d, int col, int oldUpper, int newUpper) {
  int_changed(d, col, oldUpper, newUpper, false);
}

// Returns 0, with the record unchanged, when it has no residuals or the right-hand sides cannot be
// read. On success rowWork holds the largest absolute coefficient of each row from firstRow on.
// Rows before firstRow keep their values.
int prop_activity_recompute(BbLpData *d, KXmodel model, double *rowWork, int firstRow,
                            const double *lower, const double *upper, const int *colToInt,
                            const int *intLower, const int *intUpper) {
  if (d->minResidual.empty()) return 0;
  if (d->nRows > 0 && KXgetLPData(model, nullptr, nullptr, nullptr, rowWork, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
    return 0;
  std::vector<Side> sides(static_cast<size_t>(std::max(d->nRows - firstRow, 0)));
  for (int i = firstRow; i < d->nRows; ++i) {
    row_start(d, i, rowWork[i], &sides[i - firstRow]);
    d->rowFlags[i] &= ~static_cast<unsigned>(2 | 4 | 8 | 16 | 64);
    if (i < static_cast<int>(d->rowFlags2.size()) && (d->rowFlags2[i] & BB_ROW_NONLINEAR))
      d->rowFlags[i] |= BB_ROW_NONLINEAR;
    // The buffer changes its role here from right-hand side to coefficient maximum, so row_start
    // has to read it first.
    rowWork[i] = 0.0;
  }
  for (int j = 0; j < d->nCols; ++j) {
    double l, u;
    prop_col_bounds(j, lower, upper, colToInt, intLower, intUpper, &l, &u);
    for_column(d, j, [&](int r, double a) {
      if (r < firstRow || r >= d->nRows || d->rowSense[r] == BB_SENSE_N || a == 0.0) return;
      rowWork[r] = std::max(rowWork[r], std::fabs(a));
      contribute(&sides[r - firstRow], a, l, u);
    });
  }
  for (int i = firstRow; i < d->nRows; ++i) store_row(d, i, sides[i - firstRow]);
  // The objective is rebuilt only with a full pass; a partial one, starting at a later row, leaves
  // it alone.
  if (firstRow == 0) {
    Side o;
    for (size_t t = 0; t < d->objIndex.size(); ++t) {
      // A negative index encodes column -1 - index, so -4 means column 3.
      const int j = d->objIndex[t] >= 0 ? d->objIndex[t] : -1 - d->objIndex[t];
      const double c = d->objValue[t];
      // The same cutoff as in the incremental update, so that both count the same terms.
      if (!(std::fabs(c) > d->coefTol)) continue;
      double l, u;
      prop_col_bounds(j, lower, upper, colToInt, intLower, intUpper, &l, &u);
      contribute(&o, c, l, u);
    }
    d->objTermCount = o.term;
    d->objMinCount = o.minC;
    d->objMaxCount = o.maxC;
    d->objMinResidual = o.minR;
    d->objMaxResidual = o.maxR;
    d->objUpdateCount = 0;
    d->objFlags = d->nonlinearObjTerms != 0 ? BB_ROW_NONLINEAR : 0;
  }
  return 1;
}

// Rebuilds one row from its row list, which brings an inexact row back into use. A null rhs falls
// back to the model's right-hand side.
void prop_activity_row_recompute(KXmodel model, BbLpData *d, const double *lower,
                                 const double *upper, const double *rhs, const int *colToInt,
                                 const int *intLower, const int *intUpper, int row) {
  const double b = rhs ? rhs[row] : model->padB[row];
  Side s;
  row_start(d, row, b, &s);
  d->rowFlags[row] &= ~static_cast<unsigned>(BB_ROW_INEXACT | BB_ROW_DELICATE);
  if (row < static_cast<int>(d->rowFlags2.size()) && (d->rowFlags2[row] & BB_ROW_NONLINEAR))
    d->rowFlags[row] |= BB_ROW_NONLINEAR;
  for (const BbEntry &e : d->rowMatrix[row]) {
    const int j = e.index >= 0 ? e.index : -1 - e.index;
    double l, u;
    prop_col_bounds(j, lower, upper, colToInt, intLower, intUpper, &l, &u);
    contribute(&s, e.value, l, u);
  }
  store_row(d, row, s);
}

// Writes nothing to the record, so trial bounds can be passed. Here rhs is required.
void prop_row_activity_scan(const BbLpData *d, const double *rhs, const double *lower,
                            const double *upper, const int *colToInt, const int *intLower,
                            const int *intUpper, int row, const int *colStatus, int skipCol,
                            int *termCount, int *maxCount, int *minCount, double *maxResidual,
                            double *minResidual, double *skipCoef) {
  Side s;
  row_start(d, row, rhs[row], &s);
  *skipCoef = 0.0;
  for (const BbEntry &e : d->rowMatrix[row]) {
    const int j = e.index >= 0 ? e.index : -1 - e.index;
    // Read before the status test, so the coefficient is reported even for a column whose status
    // is negative. It stays 0 when the column is not in the row.
    if (j == skipCol && e.value != 0.0) *skipCoef = e.value;
    if ((colStatus && colStatus[j] < 0) || e.value == 0.0 || j == skipCol) continue;
    double l, u;
    prop_col_bounds(j, lower, upper, colToInt, intLower, intUpper, &l, &u);
    contribute(&s, e.value, l, u);
  }
  *termCount = s.term;
  *maxCount = s.maxC;
  *minCount = s.minC;
  *maxResidual = s.maxR;
  *minResidual = s.minR;
}

// Starts from 0 in place of a right-hand side, so the residuals are negated activities: cost 2 on
// bounds 1 to 5 gives -2 for the minimum side and -10 for the maximum.
void prop_obj_activity_scan(const BbLpData *d, const double *lower, const double *upper,
                            const int *colToInt, const int *intLower, const int *intUpper,
                            const int *colStatus, int skipCol, int *termCount, int *maxCount,
                            int *minCount, double *maxResidual, double *minResidual) {
  Side s;
  for (size_t t = 0; t < d->objIndex.size(); ++t) {
    const int j = d->objIndex[t] >= 0 ? d->objIndex[t] : -1 - d->objIndex[t];
    const double c = d->objValue[t];
    if ((colStatus && colStatus[j] < 0) || j == skipCol || !(std::fabs(c) > d->coefTol)) continue;
    double l, u;
    prop_col_bounds(j, lower, upper, colToInt, intLower, intUpper, &l, &u);
    contribute(&s, c, l, u);
  }
  *termCount = s.term;
  *maxCount = s.maxC;
  *minCount = s.minC;
  *maxResidual = s.maxR;
  *minResidual = s.minR;
}
