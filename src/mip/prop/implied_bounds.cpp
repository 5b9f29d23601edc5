// Implied column bounds: for one column, the best bound that each of its rows allows
// with the row's other terms at their most favourable bounds, read in constant time per
// row from the cached activity residuals; the objective joins as one more row bounded
// by the objective range.  The winning bounds are rechecked against an exact scan of
// their row where the cached residuals may have drifted.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "model/model.h"

namespace {

double obj_coef(const BbLpData *d, int j) {
  if (d->objOverride) return d->objOverride[j];
  if (d->objModel && d->objModel->padC && j < d->objModel->nVars) return d->objModel->padC[j];
  return 0.0;
}


// The activity figures of one row or of the objective (row -1) shifted by its range.
struct RowFig {
  double Rmin, Rmax;
  int Cmin, Cmax, T;
};

// The objective bounded by its range as a two-sided row: c x <= high and c x >= low in
// the model's sense (the roles swap for a maximisation, whose range is given negated).
void shift_objective(RowFig *f, const BbLpData *d, double objLow, double objHigh) {
  const double K = d->objConstant;
  if (d->objSign > 0) {
    if (objHigh < 1e30) { f->Rmin += objHigh - K; f->Cmin += 1; }
    if (objLow > -1e30) { f->Rmax += objLow - K; f->Cmax += 1; }
  } else {
    if (objLow < 1e30) { f->Rmin += objLow - K; f->Cmin += 1; }
    if (objHigh > -1e30) { f->Rmax += objHigh - K; f->Cmax += 1; }
  }
}

RowFig obj_fig(const BbLpData *d, double objLow, double objHigh) {
  RowFig f{d->objMinResidual, d->objMaxResidual, d->objMinCount, d->objMaxCount,
           d->objTermCount + 1};
  shift_objective(&f, d, objLow, objHigh);
  return f;
}

// Takes column j's share (coefficient a, bounds lb/ub where finite) out of f.
void remove_share(RowFig *f, double a, int lbFinite, int ubFinite, double lb, double ub) {
  if (lbFinite) {
    if (a > 0) { f->Rmin += a * lb; f->Cmin -= 1; }
    else { f->Rmax += a * lb; f->Cmax -= 1; }
  }
  if (ubFinite) {
    if (a < 0) { f->Rmin += a * ub; f->Cmin -= 1; }
    else { f->Rmax += a * ub; f->Cmax -= 1; }
  }
}

// The two candidates of a row whose other terms are described by f (with complete
// meaning count == full).
void candidates(const RowFig &f, double a, int full, bool *lv, double *Lc, bool *uv, double *Uc) {
  if (a > 0) {
    *Lc = f.Rmax / a; *lv = f.Cmax == full;
    *Uc = f.Rmin / a; *uv = f.Cmin == full;
  } else {
    *Lc = f.Rmin / a; *lv = f.Cmin == full;
    *Uc = f.Rmax / a; *uv = f.Cmax == full;
  }
}

// Pushes the candidates outward by the rounding error of sums of magnitude mag divided by
// the coefficient a, where that error is not negligible beside the candidate.  Negligible
// means both small beside the candidate and far below the feasibility tolerance: the rows
// are judged with an absolute tolerance, so an error of 0.01 on a bound of 2e11 (tiny
// relative to the bound) still makes a row that holds look violated.
void widen_by_rounding(double mag, double a, bool lv, double *Lc, bool uv, double *Uc) {
  const double err = 8.0 * DBL_EPSILON * mag / std::fabs(a);
  if (lv && err > std::min(1e-9 * (1.0 + std::fabs(*Lc)), 1e-8)) *Lc -= err;
  if (uv && err > std::min(1e-9 * (1.0 + std::fabs(*Uc)), 1e-8)) *Uc += err;
}

bool objective_usable(const BbLpData *d) {
  return d->nonlinearObjTerms == 0 || (d->convex && d->nQuadTerms != 0);
}

void implied_core(bool isInt, int j, BbLpData *d, const double *lower, const double *upper,
                  const double *rhs, const int *colToInt, const int *intLower,
                  const int *intUpper, int useObjective, double objLow, double objHigh,
                  int nTerms, const int *rows, const double *coefs, const int *colMask,
                  int lbFinite, int ubFinite, double lb, double ub, int *haveL, int *haveU,
                  double *L, double *U, int *rowL, int *rowU, double objTol) {
  *haveL = *haveU = 0;
  *L = lb;
  *U = ub;
  *rowL = *rowU = -2;
  double bestL = -1e8, bestU = 1e8;
  auto offer = [&](int row, double a, bool lv, double Lc, bool uv, double Uc) {
    const double b = row >= 0 ? std::fabs(rhs[row]) : 0.0;
    if (uv && (isInt || Uc < ub) && Uc < bestU && (row < 0 || std::max(1.0, std::fabs(Uc)) * 1e8 > b) &&
        !(Uc != 0.0 && std::fabs(a) < 1e-6 && std::fabs(a * Uc) < 1e-6)) {
      bestU = Uc; *U = Uc; *haveU = 1; *rowU = row;
    }
    if (lv && (isInt || Lc > lb) && Lc > bestL && (row < 0 || std::max(1.0, std::fabs(Lc)) * 1e8 > b) &&
        !(Lc != 0.0 && std::fabs(a) < 1e-6 && std::fabs(a * Lc) < 1e-6)) {
      bestL = Lc; *L = Lc; *haveL = 1; *rowL = row;
    }
  };
  const double c = obj_coef(d, j);
  if (useObjective && std::fabs(c) > objTol && objective_usable(d)) {
    if (d->objFlags & BB_ROW_INEXACT)
      prop_objective_activity(d, lower, upper, colToInt, intLower, intUpper, colMask);
    RowFig f = obj_fig(d, objLow, objHigh);
    remove_share(&f, c, lbFinite, ubFinite, lb, ub);
    bool lv, uv;
    double Lc, Uc;
    candidates(f, c, f.T - 1, &lv, &Lc, &uv, &Uc);
    // The objective's sums carry the same rounding error as a row's (min x3 with x3 up
    // to 5e14 and a limit of 73383.349 gives x3 >= 73383.375 on the 0.0625 grid).
    double mag = std::max({std::fabs(d->objMinResidual), std::fabs(d->objMaxResidual), std::fabs(f.Rmin),
                           std::fabs(f.Rmax)});
    if (lbFinite) mag = std::max(mag, std::fabs(c * lb));
    if (ubFinite) mag = std::max(mag, std::fabs(c * ub));
    widen_by_rounding(mag, c, lv, &Lc, uv, &Uc);
    offer(-1, c, lv, Lc, uv, Uc);
  }
  static const std::vector<int> noMask;
  for (int t = 0; t < nTerms; ++t) {
    const int i = rows[t];
    const double a = coefs[t];
    if (i < 0 || i >= d->nRows) continue;
    const unsigned fl = d->rowFlags[i];
    if ((fl & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) || std::fabs(a) <= 1e-8 ||
        d->rowSense[i] == BB_SENSE_N)
      continue;
    if (fl & BB_ROW_INEXACT) {
      if (i >= static_cast<int>(d->rowMatrix.size())) continue;
      prop_activity_row_recompute(d->model, d, lower, upper, rhs, colToInt, intLower, intUpper, i);
    }
    RowFig f{d->minResidual[i], d->maxResidual[i], d->minCount[i], d->maxCount[i], d->termCount[i]};
    remove_share(&f, a, lbFinite, ubFinite, lb, ub);
    bool lv, uv;
    double Lc, Uc;
    candidates(f, a, f.T - 1, &lv, &Lc, &uv, &Uc);
    // A candidate read from sums far larger than itself carries their rounding error
    // (x1 = x0 + x2 with x2 up to 5e14 gives x1 on the 0.0625 grid of those sums): the
    // bound is pushed outward by that error so that it never cuts off a point the row
    // allows.
    double mag = std::max(std::fabs(d->minResidual[i]), std::fabs(d->maxResidual[i]));
    if (lbFinite) mag = std::max(mag, std::fabs(a * lb));
    if (ubFinite) mag = std::max(mag, std::fabs(a * ub));
    widen_by_rounding(mag, a, lv, &Lc, uv, &Uc);
    offer(i, a, lv, Lc, uv, Uc);
  }
}

bool protected_class(const BbLpData *d, int r) {
  if (r >= static_cast<int>(d->rowClass.size())) return false;
  switch (d->rowClass[r]) {
    case 1: case 3: case 4: case 6: case 15: case 22: case 26: case 28: return true;
    case 2: case 25: return (d->rowFlags[r] & ROWF_INTEGRAL) != 0;
    default: return false;
  }
}

// Exact figures of row r (or the objective, r = -1) without column j; *a receives j's
// coefficient.  The counts are complete when equal to T.
RowFig exact_fig(const BbLpData *d, const double *lower, const double *upper, const double *rhs,
                 const int *colToInt, const int *intLower, const int *intUpper,
                 const int *colMask, int r, int j, double objLow, double objHigh, double *a) {
  RowFig f{};
  if (r >= 0) {
    if (r >= static_cast<int>(d->rowMatrix.size())) {
      *a = 0.0;
      return f;
    }
    prop_row_activity_scan(d, rhs, lower, upper, colToInt, intLower, intUpper, r, colMask, j, &f.T,
                           &f.Cmax, &f.Cmin, &f.Rmax, &f.Rmin, a);
    return f;
  }
  *a = obj_coef(d, j);
  prop_obj_activity_scan(d, lower, upper, colToInt, intLower, intUpper, colMask, j, &f.T, &f.Cmax,
                         &f.Cmin, &f.Rmax, &f.Rmin);
  shift_objective(&f, d, objLow, objHigh);
  f.T += 1;
  return f;
}

}  // namespace

void prop_col_terms(const BbLpData *d, int j, std::vector<int> *rows, std::vector<double> *coefs) {
  rows->clear();
  coefs->clear();
  if (!d->colMatrix.empty()) {
    if (j < static_cast<int>(d->colMatrix.size())) {
      rows->reserve(d->colMatrix[j].size());
      coefs->reserve(d->colMatrix[j].size());
      for (const BbEntry &e : d->colMatrix[j]) {
        rows->push_back(e.index);
        coefs->push_back(e.value);
      }
    }
    return;
  }
  const KXmodel m = d->model;
  if (!m || j < 0 || j >= m->nVars || !m->paiAcols) return;
  const int b = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - b;
  if (len > 0) {
    rows->reserve(static_cast<size_t>(len));
    coefs->reserve(static_cast<size_t>(len));
  }
  for (int p = b; p < b + len; ++p)
    if (m->paiArows[p] < d->nRows) {
      rows->push_back(m->paiArows[p]);
      coefs->push_back(m->padAcoef[p]);
    }
}

void prop_objective_activity(BbLpData *d, const double *lower, const double *upper,
                             const int *colToInt, const int *intLower, const int *intUpper,
                             const int *colMask) {
  d->objTermCount = d->objMinCount = d->objMaxCount = d->objUpdateCount = 0;
  d->objMinResidual = d->objMaxResidual = 0.0;
  d->objFlags = d->nonlinearObjTerms != 0 ? BB_ROW_NONLINEAR : 0;
  auto add = [&](int j, double c) {
    if (!(std::fabs(c) > d->coefTol) || (colMask && colMask[j] < 0)) return;
    double l, u;
    const int k = colToInt ? colToInt[j] : -1;
    if (k >= 0) {
      l = intLower[k] >= -2147483645 ? intLower[k] : -BB_INF;
      u = intUpper[k] <= 2147483644 ? intUpper[k] : BB_INF;
    } else {
      l = lower[j];
      u = upper[j];
    }
    d->objTermCount += 1;
    if (l > -BB_ACT_INF) {
      if (c > 0) { d->objMinCount += 1; d->objMinResidual -= c * l; }
      else { d->objMaxCount += 1; d->objMaxResidual -= c * l; }
    }
    if (u < BB_ACT_INF) {
      if (c < 0) { d->objMinCount += 1; d->objMinResidual -= c * u; }
      else { d->objMaxCount += 1; d->objMaxResidual -= c * u; }
    }
  };
  if (colMask && d->objOverride) {
    for (int j = 0; j < d->nCols; ++j) add(j, d->objOverride[j]);
    return;
  }
  for (size_t t = 0; t < d->objIndex.size(); ++t) {
    const int j = d->objIndex[t] >= 0 ? d->objIndex[t] : -1 - d->objIndex[t];
    add(j, d->objValue[t]);
  }
}

void prop_col_implied_bounds(int j, BbLpData *d, const double *lower, const double *upper,
                             const double *rhs, const int *colToInt, const int *intLower,
                             const int *intUpper, int useObjective, double objLow,
                             double objHigh, int nTerms, const int *rows, const double *coefs,
                             const int *colMask, int lbFinite, int ubFinite, double lb, double ub,
                             int *haveL, int *haveU, double *L, double *U, int *rowL, int *rowU) {
  implied_core(false, j, d, lower, upper, rhs, colToInt, intLower, intUpper, useObjective, objLow,
               objHigh, nTerms, rows, coefs, colMask, lbFinite, ubFinite, lb, ub, haveL, haveU, L,
               U, rowL, rowU, 1e-6);
}

void prop_int_col_implied_bounds(int, int j, BbLpData *d, const double *lower,
                                 const double *upper, const double *rhs, const int *colToInt,
                                 const int *intLower, const int *intUpper, int useObjective,
                                 double objLow, double objHigh, int nTerms, const int *rows,
                                 const double *coefs, const int *colMask, int lbFinite,
                                 int ubFinite, double lb, double ub, int *haveL, int *haveU,
                                 double *L, double *U, int *rowL, int *rowU, double objCoefTol) {
  implied_core(true, j, d, lower, upper, rhs, colToInt, intLower, intUpper, useObjective, objLow,
               objHigh, nTerms, rows, coefs, colMask, lbFinite, ubFinite, lb, ub, haveL, haveU, L,
               U, rowL, rowU, objCoefTol);
}

void prop_implied_bound_verify(BbLpData *d, const double *lower, const double *upper,
                               const double *rhs, const int *colToInt, const int *intLower,
                               const int *intUpper, const int *colMask, int *haveL, int *haveU,
                               double *L, double *U, int j, int rowL, int rowU, int lbFinite,
                               int ubFinite, double lb, double ub, double objLow, double objHigh) {
  const double tol = std::max(d->coefTol, 1e-10);
  bool upperDone = false;
  for (int side = 0; side < 2; ++side) {
    const bool low = side == 0;
    if (!low && upperDone) break;
    const int r = low ? rowL : rowU;
    if (!(low ? *haveL : *haveU) || r == -2) continue;
    if (low ? (lbFinite && !(*L > lb)) : (ubFinite && !(*U < ub))) continue;
    const int n = r >= 0 ? static_cast<int>(d->rowMatrix.size() > static_cast<size_t>(r)
                                                ? d->rowMatrix[r].size() : 0)
                         : d->nCols;
    const bool cross = *L > *U;
    const unsigned fl = r >= 0 ? d->rowFlags[r] : d->objFlags;
    const bool delicate = (fl & BB_ROW_DELICATE) != 0;
    if (r < 0) {
      if (d->objGuard != 0.0 || (!delicate && !cross)) continue;
    } else {
      const bool large = (ub > 1e8 && ub < 1e30) || (lb < -1e8 && lb > -1e30) || std::fabs(rhs[r]) > 1e8;
      if (!delicate && n >= 50 && !cross && !large) continue;
      if (protected_class(d, r)) continue;
    }
    // Cancellation in the cached residual of a side the bound comes from.
    bool unsafe = false;
    if (r >= 0 && r < static_cast<int>(d->rowMatrix.size())) {
      double a = 0.0;
      for (const BbEntry &e : d->rowMatrix[r])
        if ((e.index >= 0 ? e.index : -1 - e.index) == j) a = e.value;
      const double bs[2] = {lbFinite ? lb : 0.0, ubFinite ? ub : 0.0};
      for (int q = 0; q < 2; ++q) {
        if (q == 0 ? !lbFinite : !ubFinite) continue;
        const double p = a * bs[q];
        const bool maxSide = (a > 0) == (q == 1);
        const double R = maxSide ? d->maxResidual[r] : d->minResidual[r];
        if (std::fabs(p) > 1e8 && std::fabs(R + p) < std::fabs(p) * tol) unsafe = true;
      }
    }
    if (!(*L - tol > *U || (std::fabs(*L - *U) <= tol && n < 1000) || ((unsafe || delicate) && n < 100)))
      continue;
    double a = 0.0;
    const RowFig f = exact_fig(d, lower, upper, rhs, colToInt, intLower, intUpper, colMask, r, j,
                               objLow, objHigh, &a);
    if (a == 0.0) continue;
    bool lv, uv;
    double Lx, Ux;
    candidates(f, a, f.T, &lv, &Lx, &uv, &Ux);
    widen_by_rounding(std::max(std::fabs(f.Rmin), std::fabs(f.Rmax)), a, lv, &Lx, uv, &Ux);
    const double cached = low ? *L : *U, exact = low ? Lx : Ux;
    unsigned &flags = r >= 0 ? d->rowFlags[r] : d->objFlags;
    if (std::fabs(cached - exact) > 1e-9) flags |= BB_ROW_INEXACT;
    else if (std::fabs(cached - exact) < 1e-14) flags &= ~static_cast<unsigned>(BB_ROW_DELICATE);
    // The lower bound first; the same row also settles the upper bound.
    if (low) {
      if (lv && (*L <= Lx || Lx > lb)) *L = Lx;
      else { *haveL = 0; *L = lb; }
      if (*haveU && (rowU == r || (uv && Ux < *U))) {
        if (uv) {
          if (*U < Ux && ub <= Ux) { *haveU = 0; *U = ub; }
          else *U = Ux;
        } else { *haveU = 0; *U = ub; }
        upperDone = true;
      }
    } else {
      if (uv && (*U >= Ux || Ux < ub)) *U = Ux;
      else { *haveU = 0; *U = ub; }
    }
  }
}

int prop_row_implied_bound(int j, BbLpData *d, const double *lower, const double *upper,
                           const double *rhs, int useObjective, double objLow, double objHigh,
                           const int *colToInt, const int *intLower, const int *intUpper,
                           double tol, const int *colMask, const int *colMask2, double *L,
                           double *U, int *haveL, int *haveU, int *rowL, int *rowU) {
  *L = -1e30;
  *U = 1e30;
  *haveL = *haveU = 0;
  const double lb = lower[j], ub = upper[j];
  if (lb == ub || (colMask && colMask[j] < 0) || (colMask2 && colMask2[j] < 0) ||
      (colToInt && colToInt[j] >= 0))
    return 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(d, j, &rows, &coefs);
  const int lf = lb > -BB_ACT_INF, uf = ub < BB_ACT_INF;
  prop_col_implied_bounds(j, d, lower, upper, rhs, colToInt, intLower, intUpper, useObjective, objLow,
                          objHigh, static_cast<int>(rows.size()), rows.data(), coefs.data(), colMask,
                          lf, uf, lb, ub, haveL, haveU, L, U, rowL, rowU);
  prop_implied_bound_verify(d, lower, upper, rhs, colToInt, intLower, intUpper, colMask, haveL, haveU,
                            L, U, j, *rowL, *rowU, lf, uf, lb, ub, objLow, objHigh);
  if (*haveU && uf && *U > ub) { *haveU = 0; *U = ub; }
  if (*haveL && lf && *L < lb) { *haveL = 0; *L = lb; }
  return ((*haveU && ub - tol > *U) || (*haveL && *L > lb + tol)) ? 1 : 0;
}
