// Row and objective values at a point.  The evaluation of nonlinear parts belongs to
// the local NLP solvers, which the library does not provide yet: the linear and
// quadratic parts are computed here, and rows with a nonlinear part count as failed
// evaluations.
#include "nlp/nlp_eval.h"

#include <cstring>

#include "model/model.h"

namespace {

// Value of one quadratic block, 1/2 x'Qx with a term (i, j, q), i != j, standing for
// the symmetric pair.
double block_value(KXmodel m, int b, const double *x) {
  const int beg = m->paiQCBlockBeg[b];
  double v = 0.0;
  for (int t = beg; t < beg + m->panQCBlockLen[b]; ++t) {
    const int i = m->paiQCcols1[t], j = m->paiQCcols2[t];
    const double q = m->padQCcoef[t];
    v += i == j ? 0.5 * q * x[i] * x[i] : q * x[i] * x[j];
  }
  return v;
}

}  // namespace

int nlp_constraint_values(KXmodel m, const double *x, double *slacks, int *failures, int, int) {
  if (!m || !x || !slacks) return KXERR_ILLEGAL_NULL_POINTER;
  int fails = 0;
  const int nc = m->nCons;
  if (nc > 0) {
    std::memset(slacks, 0, sizeof(double) * nc);
    for (int j = 0; j < m->nVars; ++j) {
      const int beg = m->paiAcols[j];
      for (int k = beg; k < beg + m->panAcols[j]; ++k) slacks[m->paiArows[k]] += m->padAcoef[k] * x[j];
    }
    for (int b = 0; b < m->nQCRows; ++b) {
      const int r = m->paiQCBlockRow[b];
      if (r >= 0 && r < nc) slacks[r] += block_value(m, b, x);
    }
    for (int i = 0; i < nc; ++i) {
      if (m->panNLPRowLen && m->panNLPRowLen[i] > 0) ++fails;
      slacks[i] = m->padB[i] - slacks[i];
    }
  }
  if (failures) *failures = fails;
  return 0;
}

int KXcalcObjFunc(KXmodel m, const double *x, double *pdObj) {
  if (!m || !x || !pdObj) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nNLPobj > 0 || m->nInstructLoaded) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  double v = m->dObjConst;
  for (int j = 0; j < m->nVars; ++j) v += m->padC[j] * x[j];
  for (int b = 0; b < m->nQCRows; ++b)
    if (m->paiQCBlockRow[b] == -1) v += block_value(m, b, x);
  *pdObj = v;
  return 0;
}
