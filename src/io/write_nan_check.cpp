// The NaN checks of the model file writers.
#include "io/write_nan_check.h"

#include <cmath>

#include "model/model.h"

namespace {

// Scans the model's arrays for NaN and stops at the first one found, with the full check running
// the linear check before its own arrays; an absent array counts as free of NaN.
bool any_nan(const double *v, int n) {
  if (!v) return false;
  for (int k = 0; k < n; ++k)
    if (std::isnan(v[k])) return true;
  return false;
}

}  // namespace

bool io_linear_data_has_nan(KXmodel m) {
  if (std::isnan(m->dObjConst)) return true;
  const int n = m->nVars, rows = m->nCons;
  if (any_nan(m->padC, n) || any_nan(m->padL, n) || any_nan(m->padU, n) ||
      any_nan(m->padB, rows))
    return true;
  // A NaN range on a row of another type does not count.
  if (m->padR && m->pachConTypes)
    for (int i = 0; i < rows; ++i)
      if (m->pachConTypes[i] == 'R' && std::isnan(m->padR[i])) return true;
  // Each column is scanned by its own length, so unused slots between columns are not read.
  if (m->padAcoef && m->paiAcols && m->panAcols)
    for (int j = 0; j < n; ++j)
      if (any_nan(m->padAcoef + m->paiAcols[j], m->panAcols[j])) return true;
  return false;
}

bool io_model_data_has_nan(KXmodel m) {
  if (io_linear_data_has_nan(m)) return true;
  if (m->nSCVars > 0 && any_nan(m->padSClower, m->nSCVars)) return true;
  return m->nQCnnz > 0 && any_nan(m->padQCcoef, m->nQCnnz);
}
