// Building the row-activity record from a model and keeping its activity counters.
#include "model/queries.h"
#include "mip/bb_lpdata.h"

#include <cmath>
#include <new>

namespace {

// Copies a model's linear part into a record and keeps, for each row, a finite count and a
// residual for the smallest and the largest activity. The build fills the column-wise matrix but
// leaves the row-wise copy empty and the counters at zero, so the rows must be filled from the
// columns before the counters are computed. After that, bound changes adjust the counters through
// the columns, and the implied-bound code reads them with one entry taken out. The marking
// functions only set flag bits and counts for nonlinear rows and columns; they leave the
// activities alone.
bool finite_bound(double v) { return v > -BB_ACT_INF && v < BB_ACT_INF; }

}  // namespace

// Picks the bound that makes a*x smallest: for a = -2 and x in [1, 3] that is the upper bound,
// giving -6. When that bound is infinite, *v is left unwritten, so callers must test the result
// first.
bool prop_min_contrib(double a, double l, double u, double *v) {
  const double b = a > 0.0 ? l : u;
  if (!finite_bound(b)) return false;
  *v = a * b;
  return true;
}

bool prop_max_contrib(double a, double l, double u, double *v) {
  const double b = a > 0.0 ? u : l;
  if (!finite_bound(b)) return false;
  *v = a * b;
  return true;
}

int prop_lpdata_build(KXmodel model, BbLpData *d, int spareCols, double dropTol,
                      std::vector<double> *rhs, std::vector<double> *cost) {
  if (!model || !d || !rhs || !cost) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    int n = 0, m = 0, nnz = 0;
    int r = KXgetDimensions(model, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
    if (r) return r;
    int sense = KX_MIN;
    double objConst = 0.0;
    // The extra slots keep these buffers non-empty for a model without rows or nonzeros.
    std::vector<int> begin(n + 1), len(n), rowIdx(nnz > 0 ? nnz : 1);
    std::vector<double> coef(nnz > 0 ? nnz : 1);
    std::vector<char> types(m + 1);
    rhs->assign(m, 0.0);
    cost->assign(n + spareCols, 0.0);
    d->lb.assign(n + spareCols, 0.0);
    // Spare columns start at cost 0 with bounds [0, BB_INF]; that upper bound lies beyond
    // BB_ACT_INF, so it counts as infinite in the activities.
    d->ub.assign(n + spareCols, BB_INF);
    r = KXgetLPData(model, &sense, &objConst, cost->data(), rhs->data(), types.data(),
                    begin.data(), len.data(), coef.data(), rowIdx.data(), d->lb.data(),
                    d->ub.data());
    // On this return the bounds, rhs and cost are already resized, while the dimensions in the
    // record still hold their earlier values.
    if (r) return r;
    d->nCols = n;
    d->nModelCols = n;
    d->nRows = m;
    d->spareCols = spareCols;
    d->addedCols = 0;
    d->objSign = sense == KX_MAX ? -1.0 : 1.0;
    d->objConstant = objConst;
    d->cols.assign(n, {});
    d->cols.reserve(n + spareCols);
    for (int j = 0; j < n; ++j) {
      auto &c = d->cols[j];
      c.reserve(len[j]);
      for (int q = begin[j]; q < begin[j] + len[j]; ++q) {
        const double a = coef[q];
        // A magnitude equal to dropTol is kept. The second test keeps a NaN coefficient in the
        // matrix instead of dropping it as small.
        if (!(std::fabs(a) >= dropTol) && !std::isnan(a)) continue;
        if (rowIdx[q] < 0 || rowIdx[q] >= m) return KXERR_INTERNAL_ERROR;
        c.push_back({rowIdx[q], a});
      }
    }
    d->rowSense.assign(types.begin(), types.begin() + m);
    d->rowNnz.assign(m, 0);
    d->rowFiniteMin.assign(m, 0);
    d->rowFiniteMax.assign(m, 0);
    d->rowMinResidual.assign(m, 0.0);
    d->rowMaxResidual.assign(m, 0.0);
    d->rowFlags.assign(m, 0u);
    d->rowClass.assign(m, 0);
    d->colFlags.assign(n + spareCols, 0u);
    d->rows.assign(m, {});
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Sums the finite contributions afresh. A column is skipped when its colCount is negative; a count
// of zero still takes part. Example: 2x - 3y <= 12 with x in [0, 4] and y in [1, BB_INF] gives
// rowNnz 3 with the slack, a finite minimum count of 2 with residual 12 - 0 = 12, and a finite
// maximum count of 2 with residual 12 - (8 - 3) = 7.
void prop_activity_reset_row(BbLpData *d, int i, const double *rhs,
                             const std::vector<int> &colCount) {
  int nnz = 0, fmin = 0, fmax = 0;
  double smin = 0.0, smax = 0.0;
  for (const BbEntry &e : d->rows[i]) {
    const int j = e.index;
    if (colCount[j] < 0 || e.value == 0.0) continue;
    ++nnz;
    double v;
    if (prop_min_contrib(e.value, d->lb[j], d->ub[j], &v)) { ++fmin; smin += v; }
    if (prop_max_contrib(e.value, d->lb[j], d->ub[j], &v)) { ++fmax; smax += v; }
  }
  // The implicit slack of an inequality row: 'L' adds [0, inf), 'G' adds (-inf, 0].
  if (d->rowSense[i] == 'L') { ++nnz; ++fmin; }
  if (d->rowSense[i] == 'G') { ++nnz; ++fmax; }
  d->rowNnz[i] = nnz;
  d->rowFiniteMin[i] = fmin;
  d->rowFiniteMax[i] = fmax;
  d->rowMinResidual[i] = rhs[i] - smin;
  d->rowMaxResidual[i] = rhs[i] - smax;
  d->rowFlags[i] &= ~static_cast<unsigned>(BB_ROW_INEXACT);
}

// Indices are checked in removed rows too, but their counters stay as they were. An error leaves
// the rows before the bad one already recomputed.
int prop_activity_compute(BbLpData *d, const double *rhs, const std::vector<int> &colCount) {
  for (int i = 0; i < d->nRows; ++i) {
    for (const BbEntry &e : d->rows[i])
      if (e.index < 0 || e.index >= d->nCols) return KXERR_INTERNAL_ERROR;
    if (!(d->rowFlags[i] & BB_ROW_REMOVED)) prop_activity_reset_row(d, i, rhs, colCount);
  }
  return 0;
}

namespace {

// Moves one side's share of an entry from the old to the new bound: the finite count
// and the residual follow; a large share that may cancel flags the row inexact.
void move_share(BbLpData *d, int i, bool minSide, double a, double oldB, double newB) {
  const bool oldF = finite_bound(oldB), newF = finite_bound(newB);
  int &cnt = minSide ? d->rowFiniteMin[i] : d->rowFiniteMax[i];
  double &res = minSide ? d->rowMinResidual[i] : d->rowMaxResidual[i];
  // Undoes the old share before applying the new one. With a = 2 and a lower bound moving from 0
  // to 1, a residual of 12 becomes 10. A move between two infinite bounds changes nothing.
  if (oldF) { --cnt; res += a * oldB; }
  if (newF) { ++cnt; res -= a * newB; }
  const double big = std::fmax(oldF ? std::fabs(a * oldB) : 0.0, newF ? std::fabs(a * newB) : 0.0);
  // After a share of 1e12, for instance, a residual below 1e4 is suspect, because rounding error
  // from the large terms may dominate what is left.
  if (big > 1e8 && std::fabs(res) < 1e-8 * big) d->rowFlags[i] |= BB_ROW_INEXACT;
}

}  // namespace

// The lower bound of a column carries the minimum share of its positive entries and
// the maximum share of its negative ones; the upper bound the other way round.
void prop_lb_changed(BbLpData *d, int j, double oldLower, double newLower) {
  // The record's own bound is neither read nor written here, so the caller stores it. oldLower
  // must be the value the counters currently include, and the column must be one the last reset
  // counted, or a share is taken out that was never added.
  for (const BbEntry &e : d->cols[j]) {
    if (e.value == 0.0 || (d->rowFlags[e.index] & BB_ROW_REMOVED)) continue;
    move_share(d, e.index, e.value > 0.0, e.value, oldLower, newLower);
  }
}

void prop_ub_changed(BbLpData *d, int j, double oldUpper, double newUpper) {
  for (const BbEntry &e : d->cols[j]) {
    if (e.value == 0.0 || (d->rowFlags[e.index] & BB_ROW_REMOVED)) continue;
    // A negative entry reaches its minimum at the upper bound, hence the reversed sign test.
    move_share(d, e.index, e.value < 0.0, e.value, oldUpper, newUpper);
  }
}

// The bounds l and u must be those the counters were built with, since the share is added back
// from them. If this entry is the row's only infinite one, the rest is still complete: nothing is
// subtracted from the count, which then equals rowNnz - 1.
BbRowRest prop_row_activity_remove(const BbLpData *d, int i, double a, double l, double u) {
  BbRowRest r;
  int fmin = d->rowFiniteMin[i], fmax = d->rowFiniteMax[i];
  r.minResidual = d->rowMinResidual[i];
  r.maxResidual = d->rowMaxResidual[i];
  double v;
  if (prop_min_contrib(a, l, u, &v)) { --fmin; r.minResidual += v; }
  if (prop_max_contrib(a, l, u, &v)) { --fmax; r.maxResidual += v; }
  const int rest = d->rowNnz[i] - 1;
  r.minComplete = fmin == rest;
  r.maxComplete = fmax == rest;
  return r;
}

// In the example 2x - 3y <= 12 with x >= 0, taking out y leaves a complete minimum side with
// residual 12, so -3y <= 12 and y >= -4. Dividing by a negative coefficient is what swaps the two
// bounds. The inexact flag is not looked at here, and an 'N' row implies nothing.
void prop_implied_col_bounds(const BbLpData *d, int i, int j, double a, double *impLo,
                             double *impUp) {
  *impLo = -BB_INF;
  *impUp = BB_INF;
  if (a == 0.0) return;
  const BbRowRest r = prop_row_activity_remove(d, i, a, d->lb[j], d->ub[j]);
  const char s = d->rowSense[i];
  // a*x = b - rest; rest in [b - minResidual', b - maxResidual'] shifted: a*x lies in
  // [maxResidual', minResidual'] for an equality row.
  const bool useMax = s == 'E' || s == 'L';  // a*x <= minResidual' bound from rest minimum
  const bool useMin = s == 'E' || s == 'G';
  if (a > 0.0) {
    if (useMax && r.minComplete) *impUp = r.minResidual / a;
    if (useMin && r.maxComplete) *impLo = r.maxResidual / a;
  } else {
    if (useMax && r.minComplete) *impLo = r.minResidual / a;
    if (useMin && r.maxComplete) *impUp = r.maxResidual / a;
  }
}

// The term counts add to what is there, so marking the same model again without clearing would
// count its terms twice. Indices are checked term by term, and an error return leaves the marks of
// earlier terms set.
int prop_lpdata_mark_quadratic(KXmodel model, BbLpData *d) {
  if (!model || !d) return KXERR_ILLEGAL_NULL_POINTER;
  QcTermList qt;
  if (mdl_read_qc_terms(model, &qt) != 0) return KXERR_INTERNAL_ERROR;
  const int nq = static_cast<int>(qt.row.size());
  if (nq <= 0) return 0;
  try {
    const std::vector<int> &rows = qt.row, &c1 = qt.col1, &c2 = qt.col2;
    if (d->colFlags.size() < static_cast<size_t>(d->nCols)) d->colFlags.resize(d->nCols, 0u);
    if (d->rowFlags.size() < static_cast<size_t>(d->nRows)) d->rowFlags.resize(d->nRows, 0u);
    for (int t = 0; t < nq; ++t) {
      if (c1[t] < 0 || c1[t] >= d->nModelCols || c2[t] < 0 || c2[t] >= d->nModelCols ||
          rows[t] < -1 || rows[t] >= d->nRows)
        return KXERR_INTERNAL_ERROR;
      // Row -1 stands for the objective, which has no row flag to set.
      if (rows[t] < 0) d->nonlinearObjTerms += 1;
      else d->rowFlags[rows[t]] |= BB_ROW_NONLINEAR;
      d->colFlags[c1[t]] |= BB_ROW_NONLINEAR;
      d->colFlags[c2[t]] |= BB_ROW_NONLINEAR;
    }
    d->nQuadTerms += nq;
    // Recounted from the flags because several terms can share a row.
    d->nNonlinearRows = 0;
    for (int i = 0; i < d->nRows; ++i)
      if (d->rowFlags[i] & BB_ROW_NONLINEAR) d->nNonlinearRows += 1;
    d->nonlinearMarked = 1;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int prop_lpdata_mark_nlp(KXmodel model, BbLpData *d) {
  if (!model || !d) return KXERR_ILLEGAL_NULL_POINTER;
  int nNl = 0, nObj = 0;
  if (KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nNl, &nObj,
                      nullptr, nullptr, nullptr) != 0)
    return KXERR_INTERNAL_ERROR;
  if (nNl <= 0 && nObj <= 0) return 0;
  try {
    if (d->colFlags.size() < static_cast<size_t>(d->nCols)) d->colFlags.resize(d->nCols, 0u);
    if (d->rowFlags.size() < static_cast<size_t>(d->nRows)) d->rowFlags.resize(d->nRows, 0u);
    std::vector<int> rows(static_cast<size_t>(d->nRows > 0 ? d->nRows : 1));
    for (int j = 0; j < d->nModelCols && nNl > 0; ++j) {
      int cnt = 0;
      // The first call asks only for the count; it must not exceed nRows, the size of the buffer
      // the second call fills.
      if (KXgetNLPVariableDataj(model, j, &cnt, nullptr, nullptr) != 0 || cnt < 0 ||
          cnt > d->nRows)
        return KXERR_INTERNAL_ERROR;
      if (cnt == 0) continue;
      if (KXgetNLPVariableDataj(model, j, &cnt, rows.data(), nullptr) != 0)
        return KXERR_INTERNAL_ERROR;
      d->colFlags[j] |= BB_ROW_NONLINEAR;
      for (int k = 0; k < cnt; ++k) {
        if (rows[k] < 0 || rows[k] >= d->nRows) return KXERR_INTERNAL_ERROR;
        d->rowFlags[rows[k]] |= BB_ROW_NONLINEAR;
      }
    }
    if (nObj > 0) {
      std::vector<int> objCols(static_cast<size_t>(nObj));
      int cnt = 0;
      // The buffer was sized from the dimension query, so the count has to agree before the
      // columns are fetched.
      if (KXgetNLPObjectiveData(model, &cnt, nullptr, nullptr) != 0 || cnt != nObj ||
          KXgetNLPObjectiveData(model, &cnt, objCols.data(), nullptr) != 0)
        return KXERR_INTERNAL_ERROR;
      for (int k = 0; k < cnt; ++k) {
        if (objCols[k] < 0 || objCols[k] >= d->nModelCols) return KXERR_INTERNAL_ERROR;
        d->colFlags[objCols[k]] |= BB_ROW_NONLINEAR;
      }
      d->nlpObjective = 1;
    }
    // The recount also includes rows that the quadratic marking flagged earlier.
    d->nNonlinearRows = 0;
    for (int i = 0; i < d->nRows; ++i)
      if (d->rowFlags[i] & BB_ROW_NONLINEAR) d->nNonlinearRows += 1;
    d->nlpData = 1;
    d->nonlinearMarked = 1;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Clears just the nonlinear bit, so the removed and inexact flags of the rows survive.
void prop_lpdata_clear_nonlinear(BbLpData *d) {
  for (unsigned &f : d->colFlags) f &= ~static_cast<unsigned>(BB_ROW_NONLINEAR);
  for (unsigned &f : d->rowFlags) f &= ~static_cast<unsigned>(BB_ROW_NONLINEAR);
  d->nQuadTerms = d->nonlinearObjTerms = d->nNonlinearRows = d->nonlinearMarked = 0;
  d->nlpData = d->nlpObjective = 0;
}
