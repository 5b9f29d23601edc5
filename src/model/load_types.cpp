// KXloadVarType and KXloadSemiContData: column types and semicontinuous columns.
//
// A binary column is held to [0, 1]: its bounds are tightened when the types are
// loaded.  A semicontinuous column is 0 or lies between its semicontinuous lower
// bound and its upper bound; its ordinary lower bound is kept at 0.  Both loaders
// check all their input before they change the model, so a rejected load leaves it
// as it was.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "kavor.h"
#include "model/load_common.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

bool valid_col_type(char t) { return t == 'C' || t == 'I' || t == 'B'; }

int load_var_type(KXmodel m, const char *types) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!types) {
    mem_free(&m->pachVarTypes);
    opt_discard_presolved_model(m);
    return opt_report_integer_stats(m);
  }
  const bool haveBounds = m->padL && m->padU;
  for (int j = 0; j < m->nVars; ++j) {
    if (!valid_col_type(types[j])) return KXERR_INVALID_VARIABLE_TYPE;
    if (types[j] == 'B' && haveBounds && (m->padU[j] < 0.0 || m->padL[j] > 1.0))
      return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
  }
  const int cap = mdl_cap(m->nVarsAlloc, m->nVars);
  char *fresh = nullptr;
  if (mem_malloc_chars(&fresh, cap, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memset(fresh, 'C', static_cast<size_t>(cap));
  if (m->nVars > 0) std::memcpy(fresh, types, static_cast<size_t>(m->nVars));

  bool boundsChanged = false;
  if (haveBounds)
    for (int j = 0; j < m->nVars; ++j) {
      if (types[j] != 'B') continue;
      const double u = std::min(1.0, m->padU[j]), l = std::max(0.0, m->padL[j]);
      boundsChanged = boundsChanged || u != m->padU[j] || l != m->padL[j];
      m->padU[j] = u;
      m->padL[j] = l;
    }
  mem_free(&m->pachVarTypes);
  m->pachVarTypes = fresh;
  mdl_free_mip_solution(&m->pMipSolution);
  // A reduced model, or a simplex context built with the old bounds, no longer
  // matches the model.
  opt_discard_presolved_model(m);
  if (boundsChanged) {
    if (m->pSolution) {
      const int rc = mdl_mark_solution_stale(m);
      if (rc) return rc;
    }
    KXfreeSolverMemory(m);
  }
  return opt_report_integer_stats(m);
}

int load_semicont(KXmodel m, int n, const int *cols, const double *lower, const double *upper) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nSCVars > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!cols || !lower || !upper) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_ERROR_IN_INPUT;
  if (!m->padL || !m->padU) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;  // no columns loaded

  std::vector<int> pos(static_cast<size_t>(m->nVars > 0 ? m->nVars : 1), 0);
  for (int k = 0; k < n; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= m->nVars) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (pos[j]) return KXERR_INDEX_HAS_DUPLICATES;
    // As KXmodifySemiContVars: a semicontinuous range must not be empty, and its lower
    // bound is not negative (the column's own lower bound becomes 0; the MPS reader
    // refuses a negative one too, so such a column could not be written out).
    if (lower[k] > upper[k] || lower[k] < 0.0) return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
    pos[j] = k + 1;
  }
  int *scPos = nullptr, *scCols = nullptr;
  double *scLower = nullptr;
  if (mem_malloc_ints(&scPos, m->nVars, MEM_HERE) || mem_malloc_ints(&scCols, n, MEM_HERE) ||
      mem_malloc_doubles(&scLower, n, MEM_HERE)) {
    mem_free(&scPos);
    mem_free(&scCols);
    mem_free(&scLower);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  std::memcpy(scPos, pos.data(), sizeof(int) * m->nVars);
  std::memcpy(scCols, cols, sizeof(int) * n);
  std::memcpy(scLower, lower, sizeof(double) * n);
  mem_free(&m->paiSCpos);
  mem_free(&m->paiSCvarndx);
  mem_free(&m->padSClower);
  m->paiSCpos = scPos;
  m->paiSCvarndx = scCols;
  m->padSClower = scLower;
  m->nSCVars = m->nSCVarsAlloc = n;

  // The bound edits refuse semicontinuous columns unless a load runs.
  m->nSCLoading = 1;
  int rc = KXmodifyUpperBounds(m, n, cols, upper);
  const double zero = 0.0;
  for (int k = 0; !rc && k < n; ++k)
    if (m->padL[cols[k]] != 0.0) rc = KXmodifyLowerBounds(m, 1, cols + k, &zero);
  m->nSCLoading = 0;
  if (rc) return rc;

  rc = mdl_load_closing(m);
  const int report = opt_report_semicont_stats(m);
  return rc ? rc : report;
}

}  // namespace

static int load_var_type_call(KXmodel pModel, const char *pachVarTypes) {
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  try {
    return load_var_type(pModel, pachVarTypes);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadVarType(KXmodel pModel, const char *pachVarTypes) {
  return run_model_change(pModel, [&] { return load_var_type_call(pModel, pachVarTypes); });
}

static int load_semi_cont_data(KXmodel pModel, int nSCVars, const int *paiVars, const double *padL,
                               const double *padU) {
  try {
    return load_semicont(pModel, nSCVars, paiVars, padL, padU);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadSemiContData(KXmodel pModel, int nSCVars, const int *paiVars,
                             const double *padL, const double *padU) {
  return run_model_change(pModel, [&] {
    return load_semi_cont_data(pModel, nSCVars, paiVars, padL, padU);
  });
}
