// The number check of a model's data before a solve.
#include "driver/data_check.h"

#include <cmath>

#include "driver/host_level.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "nlp/loader/records.h"

namespace {

// Finite and not beyond the infinity 1e30 (the negated test also catches NaN).
bool all_usable(const double *v, int n) {
  if (!v) return true;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(v[i]) <= 1e30)) return false;
  return true;
}

bool no_nan(const double *v, int n) {
  if (!v) return true;
  for (int i = 0; i < n; ++i)
    if (std::isnan(v[i])) return false;
  return true;
}

}  // namespace

int opt_check_data_numbers(KXmodel m, int *pnStatus) {
  // The library's own working models (relaxations, nodes, sub-solves) hold numbers it
  // derived itself, such as the large coefficients of a relaxation over far bounds.
  if (!opt_is_host_level(m)) return 0;
  bool ok = all_usable(m->padC, m->nVars) && all_usable(m->padB, m->nCons) &&
            no_nan(m->padL, m->nVars) && no_nan(m->padU, m->nVars) &&
            all_usable(m->padQCcoef, m->nQCnnz);
  // Only the entries in use: each column's front part of its span.
  if (ok && m->padAcoef && m->paiAcols && m->panAcols)
    for (int j = 0; ok && j < m->nVars; ++j)
      ok = all_usable(m->padAcoef + m->paiAcols[j], m->panAcols[j]);
  // The numbers of the instruction lists: the evaluator computes every nonlinear term
  // from them, and a NaN or an overflow there ends in a NaN objective or a search
  // that never closes its gap.
  if (ok && m->nInstructLoaded && m->pInstructList && m->pInstructList->pNumbers) {
    const NumberTable *t = m->pInstructList->pNumbers;
    ok = all_usable(t->padValues, t->nCount);
  }
  if (ok) return 0;
  m->nLastError = KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
  if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
  return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
}

int opt_column_without_value(KXmodel m) {
  if (!m->padL || !m->padU) return -1;
  for (int j = 0; j < m->nVars; ++j)
    if (mdl_col_without_value(m, j)) return j;
  return -1;
}
