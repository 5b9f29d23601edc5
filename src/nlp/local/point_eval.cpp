// Point evaluation of a model: row residuals, objective value, dual objective and the
// largest row violation, and the host's evaluation functions KXcalcObjFunc,
// KXcalcConFunc, KXcalcObjGrad and KXcalcConGrad.
#include <cmath>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/nlp_eval.h"

namespace {

// Value of one quadratic block, 1/2 x'Qx, a term (i, j, q) with i != j standing for the
// symmetric pair: q x_i x_j.
double block_value(KXmodel m, int b, const double *x) {
  const int beg = m->paiQCBlockBeg[b];
  double v = 0.0;
  // Terms of block b lie contiguously from beg. At x = (1, 2) the terms (0, 0, 2) and (0, 1, 3)
  // give 0.5*2*1*1 = 1 and 3*1*2 = 6, so v = 7; only the diagonal keeps the half.
  for (int t = beg; t < beg + m->panQCBlockLen[b]; ++t) {
    const int i = m->paiQCcols1[t], j = m->paiQCcols2[t];
    const double q = m->padQCcoef[t];
    v += i == j ? 0.5 * q * x[i] * x[i] : q * x[i] * x[j];
  }
  return v;
}

// The pointer test matters as much as the counts, because callers index paiQCBlockRow straight
// after it.
bool has_quadratic(KXmodel m) { return m->nQCnnz > 0 && m->nQCRows > 0 && m->paiQCBlockRow; }

// The cast restores the callback's real signature; a null pointer stays null, so callers can test
// the result.
KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

bool row_nonlinear(KXmodel m, int i) { return m->panNLPRowLen && m->panNLPRowLen[i] > 0; }

double feasibility_tolerance(KXmodel m) {
  return m->pNlpOptions ? m->pNlpOptions->dFeasTol : 1e-6;
}

}  // namespace

int nlp_constraint_values(KXmodel m, const double *x, double *r, int *errors, int /*markRows*/,
                          int skipNonlinear) {
  if (errors) *errors = 0;
  if (!m || !x || !r) return KXERR_ILLEGAL_NULL_POINTER;
  const int nc = m->nCons;
  if (nc <= 0) return 0;
  // Each residual starts at b and has the row's parts subtracted: b = 10 with a row value of 7
  // ends at 3.
  for (int i = 0; i < nc; ++i) r[i] = m->padB[i];
  for (int j = 0; j < m->nVars; ++j) {
    const double xj = x[j];
    const int beg = m->paiAcols[j];
    // Each column has its own begin and length, so entries are never assumed to run on into the
    // next column.
    for (int k = beg; k < beg + m->panAcols[j]; ++k) r[m->paiArows[k]] -= m->padAcoef[k] * xj;
  }
  if (has_quadratic(m))
    for (int b = 0; b < m->nQCRows; ++b) {
      const int row = m->paiQCBlockRow[b];
      // Blocks of the objective carry row -1 and are passed over here; nlp_objective_value adds
      // them.
      if (row >= 0 && row < nc) r[row] -= block_value(m, b, x);
    }
  const KXfuncEvalFunc_t f = adapter(m);
  if (!f || skipNonlinear) return 0;
  // newPoint is 1 only for the first nonlinear row evaluated. Linear rows are skipped before it is
  // cleared, so they cannot use it up.
  int failed = 0, newPoint = 1;
  for (int i = 0; i < nc; ++i) {
    if (!row_nonlinear(m, i)) continue;
    double value = 0.0;
    int local = 0;
    (void)f(m, m->pvFuncEvalData, 0, i, 1, const_cast<double *>(x), newPoint, nullptr, 0, &value,
            nullptr, &local);
    newPoint = 0;
    // A value that is not a number is no row value, even with a success code.
    if (local > 0 || !std::isfinite(value)) ++failed;
    // This assigns instead of subtracting: the adapter's value covers the whole row, and the
    // linear and quadratic parts already taken off would otherwise count twice.
    r[i] = m->padB[i] - value;
  }
  if (errors) *errors = failed;
  // Failed rows do not change the return code, so a caller has to read the error count.
  return 0;
}

double nlp_objective_value(KXmodel m, const double *x, int *errors) {
  if (errors) *errors = 0;
  if (!m || !x) return 0.0;
  const KXfuncEvalFunc_t f = adapter(m);
  if (f && m->nNLPobj > 0) {
    double value = 0.0;
    int local = 0;
    (void)f(m, m->pvFuncEvalData, 0, -1, 1, const_cast<double *>(x), 1, nullptr, 0, &value,
            nullptr, &local);
    // The value is returned even when flagged; nlp_solve_local stores it in the solution only if
    // no error is reported.
    if (errors) *errors = local > 0 || !std::isfinite(value) ? 1 : 0;
    return value + m->dObjConst;
  }
  double v = m->dObjConst;
  for (int j = 0; j < m->nVars; ++j) v += m->padC[j] * x[j];
  if (has_quadratic(m))
    for (int b = 0; b < m->nQCRows; ++b)
      if (m->paiQCBlockRow[b] == -1) v += block_value(m, b, x);
  return v;
}

double nlp_dual_objective_value(KXmodel m, const double *x, const double *y, const double *d,
                                int *errors) {
  if (errors) *errors = 0;
  if (!m || !x || !y || !d) return 0.0;
  // s turns reduced costs to the minimization sign, so one pair of bound tests serves both senses.
  const double s = m->nObjSense == KX_MAX ? -1.0 : 1.0;
  if (m->pfFuncEval && m->nNLPobj > 0) return 0.0;
  double D = m->dObjConst;
  for (int i = 0; i < m->nCons; ++i) D += m->padB[i] * y[i];
  for (int j = 0; j < m->nVars; ++j) {
    // When minimizing, d = 2 with lower bound 3 adds 6, and d = -1 with upper bound 5 adds -5.
    // Bounds of size 1e30 or more add nothing.
    if (s * d[j] > 0.0 && m->padL[j] > -1e30) D += d[j] * m->padL[j];
    else if (s * d[j] < 0.0 && m->padU[j] < 1e30) D += d[j] * m->padU[j];
  }
  if (has_quadratic(m))
    for (int b = 0; b < m->nQCRows; ++b) {
      const int row = m->paiQCBlockRow[b];
      // A block of value 4 contributes -4 if it belongs to the objective, and 12 if it belongs to
      // a row with dual 3.
      const double w = row < 0 ? -0.5 : (row < m->nCons ? 0.5 * y[row] : 0.0);
      // x'Qx is twice the block's value.
      D += w * 2.0 * block_value(m, b, x);
    }
  return D;
}

double nlp_max_row_violation(KXmodel m, const double *r, int *violated) {
  if (violated) *violated = 0;
  if (!m || !r) return 0.0;
  // The tolerance affects only the count. An 'L' row at residual -1e-9 still returns 1e-9 as the
  // largest violation.
  const double t = feasibility_tolerance(m);
  double v = 0.0;
  int count = 0;
  for (int i = 0; i < m->nCons; ++i) {
    const double ri = r[i];
    switch (m->pachConTypes[i]) {
      case 'E':
        v = std::fmax(v, std::fabs(ri));
        count += std::fabs(ri) > t;
        break;
      case 'L':
        // Residuals are b minus row value, so an 'L' row with b = 10 and value 12 has -2, a
        // violation of 2. 'G' rows use the opposite sign.
        v = std::fmax(v, -ri);
        count += ri < -t;
        break;
      case 'G':
        v = std::fmax(v, ri);
        count += ri > t;
        break;
      default: break;
    }
  }
  if (violated) *violated = count;
  return v;
}

KXAPI int KXcalcObjFunc(KXmodel pModel, const double *padPrimal, double *pdObjval) {
  if (!pdObjval) return KXERR_ILLEGAL_NULL_POINTER;
  *pdObjval = 0.0;
  // The output already holds 0 here, so a rejected call still leaves it defined.
  if (!pModel || !padPrimal) return KXERR_ILLEGAL_NULL_POINTER;
  int errors = 0;
  *pdObjval = nlp_objective_value(pModel, padPrimal, &errors);
  // A failed evaluation is reported as a failed computation; the value stays in the
  // output.
  return errors ? KXERR_NUMERICAL_INSTABILITY : 0;
}

KXAPI int KXcalcConFunc(KXmodel pModel, int iRow, const double *padPrimal, double *padSlacks) {
  if (!padSlacks) return KXERR_ILLEGAL_NULL_POINTER;
  padSlacks[0] = 0.0;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (iRow >= pModel->nCons) return KXERR_ROW_INDEX_OUT_OF_RANGE;
  if (!padPrimal) return KXERR_ILLEGAL_NULL_POINTER;
  // A negative row asks for all rows, and padSlacks must then have room for nCons doubles.
  if (iRow < 0) {
    int errors = 0;
    (void)nlp_constraint_values(pModel, padPrimal, padSlacks, &errors, 0, 0);
    return errors ? KXERR_NUMERICAL_INSTABILITY : 0;
  }
  const KXfuncalcFunc_t f = reinterpret_cast<KXfuncalcFunc_t>(pModel->pfFuncalc);
  if (!f) return KXERR_INFORMATION_NOT_AVAILABLE;
  double value = 0.0;
  const int rc = f(pModel, pModel->pvFuncalcData, iRow, const_cast<double *>(padPrimal), -1, 0.0,
                   &value, nullptr);
  // When the host's routine fails, the slot keeps its 0 and the host's own code is returned.
  if (rc == 0) padSlacks[0] = value;
  return rc;
}

KXAPI int KXcalcObjGrad(KXmodel, const double *, int, const int *, double *) {
  return KXERR_ROW_INDEX_OUT_OF_RANGE;
}

KXAPI int KXcalcConGrad(KXmodel pModel, int iRow, const double *padPrimal, int nVars,
                        const int *paiVars, double *padVals) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (nVars < 1 || iRow < 0 || iRow >= pModel->nCons) return KXERR_ROW_INDEX_OUT_OF_RANGE;
  if (!padPrimal || !paiVars || !padVals) return KXERR_ILLEGAL_NULL_POINTER;
  const KXmdlAnyFn any = pModel->pfGradcalc ? pModel->pfGradcalc : pModel->pfGradcalcFP;
  const KXgradcalcFunc_t g = reinterpret_cast<KXgradcalcFunc_t>(any);
  if (!g) return KXERR_INFORMATION_NOT_AVAILABLE;
  // All indices are checked before the call, so one bad column means the host's routine is not run
  // at all.
  for (int k = 0; k < nVars; ++k)
    if (paiVars[k] < 0 || paiVars[k] >= pModel->nVars) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  return g(pModel, pModel->pvGradData, iRow, const_cast<double *>(padPrimal), pModel->padL,
           pModel->padU, 1, nVars, const_cast<int *>(paiVars), padVals);
}
