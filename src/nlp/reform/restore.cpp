// Restoration of a solution after model reduction: the reduced model's records are
// carried over to the source model, the eliminated singleton columns get their values
// by solving their rows, and the rows that fixed columns or were removed with singleton
// columns get the duals that make the reduced costs of their columns zero.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/nlp_options.h"
#include "mip/prop/bb_ipdata.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "nlp/reform/reform_records.h"

namespace {

void copy_doubles(double *to, const double *from, int count) {
  if (to && from && count > 0) std::memcpy(to, from, sizeof(double) * static_cast<size_t>(count));
}

int copy_results(KXmodel red, KXmodel m, bool intSrc) {
  const int cols = std::min(red->nVars, m->nVars), rows = std::min(red->nCons, m->nCons);
  // The MIP record is the reduced model's result when it has integer columns, and also
  // when a continuous reduced model was solved by the MIP solver, which leaves no LP/NLP
  // solution behind.
  const LpNlpSolution *lp = red->pSolution;
  const bool lpSolved = lp && lp->padX && lp->nPrimalStatus != KX_STATUS_UNLOADED;
  if (red->pMipSolution && red->pMipSolution->padX && (prop_count_integers(red) > 0 || !lpSolved)) {
    const MipSolution *s = red->pMipSolution;
    if (intSrc) {
      MipSolution *d = m->pMipSolution;
      copy_doubles(d->padX, s->padX, std::min(cols, d->nXLen));
      d->dMipObj = s->dMipObj;
      d->dBestBound = s->dBestBound;
      d->nMipStatus = s->nMipStatus;
      d->dSimIter = s->dSimIter;
      d->dBarIter = s->dBarIter;
      d->dNlpIter = s->dNlpIter;
      d->nSolCount = s->nSolCount;
    } else {
      LpNlpSolution *d = m->pSolution;
      copy_doubles(d->padX, s->padX, std::min(cols, d->nVarsCap));
      d->dPobj = s->dMipObj;
      d->dDobj = s->dBestBound;
      d->nModelStatus = (s->nMipStatus == 1 || s->nMipStatus == 2) ? 1 : s->nMipStatus;
      d->nPrimalStatus = d->nModelStatus;
    }
  } else if (red->pSolution) {
    const LpNlpSolution *s = red->pSolution;
    if (!intSrc) {
      LpNlpSolution *d = m->pSolution;
      const int c = std::min({cols, s->nVarsCap, d->nVarsCap});
      const int r = std::min({rows, s->nConsCap, d->nConsCap});
      copy_doubles(d->padX, s->padX, c);
      copy_doubles(d->padDj, s->padDj, c);
      copy_doubles(d->padS, s->padS, r);
      copy_doubles(d->padY, s->padY, r);
      d->dPobj = s->dPobj;
      d->dDobj = s->dDobj;
      d->dPinfeas = s->dPinfeas;
      d->dDinfeas = s->dDinfeas;
      d->nModelStatus = s->nModelStatus;
      d->nPrimalStatus = s->nPrimalStatus;
      d->nDualStatus = s->nDualStatus;
      d->dSimIter = s->dSimIter;
      d->dBarIter = s->dBarIter;
      d->dNlpIter = s->dNlpIter;
    } else {
      MipSolution *d = m->pMipSolution;
      copy_doubles(d->padX, s->padX, std::min({cols, s->nVarsCap, d->nXLen}));
      d->dMipObj = s->dPobj;
      d->dBestBound = s->dDobj;
      d->nMipStatus = (s->nModelStatus == 1 || s->nModelStatus == 2) ? 1 : s->nModelStatus;
    }
  }
  if (red->pGopSolution) {
    if (!m->pGopSolution) {
      if (int rc = mdl_alloc_gop_solution(m)) return rc;
    } else if (int rc = mdl_resize_gop_solution(m)) {
      return rc;
    }
    const GopSolution *s = red->pGopSolution;
    GopSolution *d = m->pGopSolution;
    copy_doubles(d->padX, s->padX, std::min({cols, s->nXLen, d->nXLen}));
    d->dObj = s->dObj;
    d->dBestBound = s->dBestBound;
    d->nGopStatus = s->nGopStatus;
    d->dSimIter = s->dSimIter;
    d->dBarIter = s->dBarIter;
    d->dNlpIter = s->dNlpIter;
  }
  return 0;
}

// Sum over the entries of column j other than row r of y_i times the coefficient (the
// partial derivative of row i at x for an entry of the nonlinear pattern).
int column_sum(KXmodel m, int j, int r, double *x, const double *y, double *sum) {
  *sum = 0.0;
  if (!m->panAcols || !m->paiAcols) return 0;
  for (int k = m->paiAcols[j]; k < m->paiAcols[j] + m->panAcols[j]; ++k) {
    const int i = m->paiArows[k];
    if (i == r) continue;
    double a = m->padAcoef[k];
    if (a == 0.0) {
      double v = 0.0, g = 0.0;
      if (int rc = KXexecuteInstruct(m, 2, 1, i, j, 0, 0, x, nullptr, nullptr, &v, &g, nullptr,
                                     nullptr))
        return rc;
      a = g;
    }
    *sum += y[i] * a;
  }
  return 0;
}

// Minus the objective's slope in column j at x: its linear cost, or the partial
// derivative of the first objective when j is a nonlinear objective variable, else 0.
int objective_slope(KXmodel m, int j, double *x, double *d) {
  *d = 0.0;
  if (m->padC && m->padC[j] != 0.0) {
    *d = -m->padC[j];
    return 0;
  }
  bool nlObj = false;
  for (int q = 0; q < m->nNLPobj && m->paiNLPobj; ++q) nlObj = nlObj || m->paiNLPobj[q] == j;
  if (!nlObj) return 0;
  double v = 0.0, g = 0.0;
  if (int rc = KXexecuteInstruct(m, 2, 0, 0, j, 0, 0, x, nullptr, nullptr, &v, &g, nullptr, nullptr))
    return rc;
  *d = -g;
  return 0;
}

// How near a column must be to a bound to sit at it.
double bound_tol(KXmodel m) {
  return m->pNlpOptions ? std::max(m->pNlpOptions->dFeasTol, 1e-9) : 1e-6;
}

// The multiplier of column j, fixed by row r with coefficient a: g is what remains of the
// column's objective gradient after its other rows, so that y_r = g / a zeroes its
// reduced cost.  An equality row takes it whatever its sign.  An inequality row holds
// the column on one side only (its dual is the objective's rate of change with the
// right-hand side: at most 0 for 'L' and at least 0 for 'G' when minimising, the other
// way round when maximising); a multiplier of the other sign belongs to the limit on the
// column's other side, the bound another singleton row gave it or else its own bound,
// which then keeps it as the column's reduced cost.
void place_fixing_multiplier(KXmodel m, const ReductionRecord &rec, int j, int r, double a,
                             double g, const double *x, double *y) {
  double *dj = m->pSolution ? m->pSolution->padDj : nullptr;
  const double yr = g / a;
  const char t = m->pachConTypes ? m->pachConTypes[r] : 'E';
  const double sense = m->nObjSense == KX_MAX ? -1.0 : 1.0;
  const bool wrongSide = (t == 'L' && sense * yr > 0.0) || (t == 'G' && sense * yr < 0.0);
  if (!wrongSide) {
    y[r] = yr;
    if (dj) dj[j] = 0.0;
    return;
  }
  y[r] = 0.0;
  const bool upper = (t == 'L') == (a > 0.0);
  const double tol = bound_tol(m);
  for (int k = static_cast<int>(rec.tgCols.size()) - 1; k >= 0; --k) {
    if (rec.tgCols[k] != j || (rec.tgUpper[k] != 0) == upper || rec.tgRows[k] == r) continue;
    const int r2 = rec.tgRows[k];
    if (r2 < 0 || r2 >= m->nCons) continue;
    if (std::fabs(x[j] - rec.tgBound[k]) > tol * (1.0 + std::fabs(rec.tgBound[k]))) continue;
    y[r2] += g / rec.tgCoef[k];
    if (dj) dj[j] = 0.0;
    return;
  }
  if (dj) dj[j] = g;
}

// A bound that a singleton inequality row tightened is that row's limit, which the
// source holds as the row: a column that ends at such a bound has its multiplier (the
// reduced cost the reduced model gave it there) moved onto the row, so that the row's
// dual is y_r + d_j / a and the column's reduced cost is 0, as a solve of the source
// gives them.  Later tightenings first: the last one on a side is the binding one.
void move_bound_multipliers(KXmodel m, const ReductionRecord &rec, const double *x, double *y) {
  double *dj = m->pSolution ? m->pSolution->padDj : nullptr;
  if (!dj) return;
  const int nVars = m->nVars;
  std::vector<char> gone(static_cast<size_t>(nVars) + 1, 0);
  for (const std::vector<int> *list : {&rec.fixCols, &rec.sgCols})
    for (int j : *list)
      if (j >= 0 && j < nVars) gone[j] = 1;
  const double tol = bound_tol(m);
  for (int k = static_cast<int>(rec.tgCols.size()) - 1; k >= 0; --k) {
    const int j = rec.tgCols[k], r = rec.tgRows[k];
    if (j < 0 || j >= nVars || r < 0 || r >= m->nCons || gone[j] || dj[j] == 0.0) continue;
    const double v = rec.tgBound[k];
    if (std::fabs(x[j] - v) > tol * (1.0 + std::fabs(v))) continue;
    y[r] += dj[j] / rec.tgCoef[k];
    dj[j] = 0.0;
  }
}

int restore(KXmodel red, KXmodel m) {
  const bool intSrc = prop_count_integers(m) > 0;
  int rc = 0;
  if (intSrc) {
    mdl_free_mip_solution(&m->pMipSolution);
    rc = mdl_init_mip_solution(m);
  } else {
    mdl_free_lp_solution(&m->pSolution);
    rc = mdl_init_lp_solution(m);
  }
  if (rc) return rc;
  if ((rc = copy_results(red, m, intSrc))) return rc;
  double *x = intSrc ? (m->pMipSolution ? m->pMipSolution->padX : nullptr)
                     : (m->pSolution ? m->pSolution->padX : nullptr);
  double *y = !intSrc && m->pSolution ? m->pSolution->padY : nullptr;
  const ReductionRecord *rec = m->pReductionRecord;
  if (!x || !rec || !m->pInstructList) return 0;
  const int nVars = m->nVars;
  std::vector<double> point(x, x + nVars);
  if (m->pInstructList->pVars && m->pInstructList->pVars->nCount > nVars)
    point.resize(static_cast<size_t>(m->pInstructList->pVars->nCount), 0.0);
  // Later eliminations first, so that each row is solved with the columns eliminated
  // after it already in place.
  for (int k = static_cast<int>(rec->sgCols.size()) - 1; k >= 0; --k) {
    const int j = rec->sgCols[k], r = rec->sgRows[k];
    const double a = rec->sgCoef[k];
    point[j] = 0.0;
    double v = 0.0;
    if ((rc = KXexecuteInstruct(m, 1, 1, r, 0, 0, 0, point.data(), nullptr, nullptr, &v, nullptr,
                                nullptr, nullptr)))
      return rc;
    // An equality row is met by the column's solved value.  An inequality row holds for
    // every value on its side of the solved one, and the elimination made sure one lies
    // within the column's bounds: the solved value is moved onto the nearer bound when
    // it lies outside them, which keeps the row met and the column inside its box.
    double xj = -v / a;
    const char t = m->pachConTypes ? m->pachConTypes[r] : 'E';
    if ((t == 'L' || t == 'G') && m->padL && m->padU)
      xj = std::min(std::max(xj, m->padL[j]), m->padU[j]);
    point[j] = x[j] = xj;
    if (m->pGopSolution && m->pGopSolution->padX && j < m->pGopSolution->nXLen)
      m->pGopSolution->padX[j] = x[j];
  }
  if (!y) return 0;
  // The duals follow one relation in both senses: at an optimum the objective's
  // gradient of a column equals the sum of the rows' duals times their coefficients
  // (a dual is the objective's rate of change with the row's right-hand side), so the
  // fixing row takes what the column's other rows leave of its gradient.
  for (int k = static_cast<int>(rec->fixCols.size()) - 1; k >= 0; --k) {
    const int j = rec->fixCols[k], r = rec->fixRows[k];
    if (r < 0) continue;
    const double a = rec->fixCoef[k];
    double d = 0.0;
    if ((rc = objective_slope(m, j, point.data(), &d))) return rc;
    double sum = 0.0;
    if ((rc = column_sum(m, j, r, point.data(), y, &sum))) return rc;
    place_fixing_multiplier(m, *rec, j, r, a, -(d + sum), x, y);
  }
  for (size_t k = 0; k < rec->sgCols.size(); ++k) {
    double sum = 0.0;
    if ((rc = column_sum(m, rec->sgCols[k], rec->sgRows[k], point.data(), y, &sum))) return rc;
    y[rec->sgRows[k]] = -sum / rec->sgCoef[k];
  }
  move_bound_multipliers(m, *rec, x, y);
  // A column fixed by its own bounds is a constant of the reduced model, which gives it
  // no reduced cost: its bounds hold what its rows leave of its gradient.
  double *dj = m->pSolution ? m->pSolution->padDj : nullptr;
  for (size_t k = 0; k < rec->fixCols.size() && dj; ++k) {
    const int j = rec->fixCols[k];
    if (rec->fixRows[k] >= 0 || j < 0 || j >= nVars) continue;
    double d = 0.0, sum = 0.0;
    if ((rc = objective_slope(m, j, point.data(), &d))) return rc;
    if ((rc = column_sum(m, j, -1, point.data(), y, &sum))) return rc;
    dj[j] = -(d + sum);
  }
  return 0;
}

}  // namespace

KXAPI int KXrestoreSolution(KXmodel pReduced, KXmodel pModel) {
  if (!pReduced || !pModel) return KXERR_ILLEGAL_NULL_POINTER;
  // The source's records are remade before the reduced model's are read: the two
  // must be different models.
  if (pReduced == pModel) return KXERR_ERROR_IN_INPUT;
  try {
    return restore(pReduced, pModel);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
