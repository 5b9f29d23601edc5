// The LP/NLP solution record: creation for the model's current size, growth after
// rows, columns or pool rows were added, the interior-point arrays, and release.
#include "model/solution.h"

#include <algorithm>
#include <cstring>

#include "mip/cut_pool.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

bool pool_rows_in_lp(KXmodel model) {
  return model->pLpOptions && model->pLpOptions->nCutRowsInLp && model->pCutPool;
}

bool has_cones(KXmodel model) { return model->nCones > 0; }

void free_lp_arrays(LpNlpSolution *s) {
  mem_free(&s->panCstatus);
  mem_free(&s->panRstatus);
  mem_free(&s->padS);
  s->padY = nullptr;
  mem_free(&s->padDj);
  s->padX = nullptr;
  mem_free(&s->padDjCone);
  mem_free(&s->padIpmS);
  s->padIpmY = nullptr;
  mem_free(&s->padIpmDj);
  s->padIpmX = nullptr;
  mem_free(&s->pRowWork);
}

// A block of 2 * cap doubles whose halves start at *first and *second; the first
// `keep` values of each old half are carried over.  The old block is freed.
int regrow_pair(double **first, double **second, int cap, int oldCap, int keep) {
  double *fresh = nullptr;
  if (mem_calloc_doubles(&fresh, 2 * static_cast<mem_count_t>(cap), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  keep = std::max(0, std::min({keep, cap, oldCap}));
  if (*first && keep > 0) {
    std::memcpy(fresh, *first, sizeof(double) * keep);
    std::memcpy(fresh + cap, *first + oldCap, sizeof(double) * keep);
  }
  mem_free(first);
  *first = fresh;
  *second = fresh ? fresh + cap : nullptr;
  return 0;
}

// A fresh zeroed pair block of 2 * cap doubles (none for cap 0).
int make_pair(double **first, double **second, int cap) {
  *first = *second = nullptr;
  if (cap <= 0) return 0;
  if (mem_calloc_doubles(first, 2 * static_cast<mem_count_t>(cap), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *second = *first + cap;
  return 0;
}

int fail_lp(KXmodel model) {
  mdl_free_lp_solution(&model->pSolution);
  return KXERR_NOT_ENOUGH_MEMORY;
}

void reset_lp_statuses(LpNlpSolution *s) {
  s->nModelStatus = KX_STATUS_UNKNOWN;
  s->nPrimalStatus = KX_STATUS_UNLOADED;
  s->nBasisStatus = KX_STATUS_UNLOADED;
  s->nIpmStatus = KX_STATUS_UNLOADED;
  s->nNlpStatus = KX_STATUS_UNKNOWN;
}

bool has_ipm_arrays(const LpNlpSolution *s) { return s->padIpmS || s->padIpmDj; }

}  // namespace

int mdl_lp_row_count(KXmodel model) {
  int m = model->nCons;
  if (pool_rows_in_lp(model)) m += model->pCutPool->count;
  return m;
}

int mdl_init_lp_solution(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (model->pSolution) {
    int rc = mdl_resize_lp_solution(model);
    if (rc) return rc;
    reset_lp_statuses(model->pSolution);
    return 0;
  }
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(LpNlpSolution), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  LpNlpSolution *s = reinterpret_cast<LpNlpSolution *>(raw);
  model->pSolution = s;

  const int m = mdl_lp_row_count(model);
  if (m > 0) {
    if (mem_calloc_ints(&s->panRstatus, m, MEM_HERE) != 0) return fail_lp(model);
    if (make_pair(&s->padS, &s->padY, m) != 0) return fail_lp(model);
    if (make_pair(&s->padIpmS, &s->padIpmY, m) != 0) return fail_lp(model);
    s->nConsHeld = s->nConsCap = m;
  }
  const int n = model->nVars;
  if (n >= 1) {
    if (mem_calloc_ints(&s->panCstatus, n, MEM_HERE) != 0) return fail_lp(model);
    if (make_pair(&s->padDj, &s->padX, n) != 0) return fail_lp(model);
    if (has_cones(model) && mem_calloc_doubles(&s->padDjCone, n, MEM_HERE) != 0)
      return fail_lp(model);
    if (make_pair(&s->padIpmDj, &s->padIpmX, n) != 0) return fail_lp(model);
    s->nVarsHeld = s->nVarsCap = n;
  }
  reset_lp_statuses(s);
  return 0;
}

// Room for rows beyond the model's when cut-pool rows join the LP: the row arrays of
// the solution grow by it at once, so that rows added one round at a time do not
// regrow them each time.
namespace {
int pool_row_room(KXmodel model) {
  if (!pool_rows_in_lp(model)) return 0;
  const int p = model->pCutPool->count;
  const int c = model->pCutPool->capacity;
  return std::max(100, std::min(std::max(p, 1000), c - p));
}
}  // namespace

int mdl_resize_lp_solution(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pSolution) return mdl_init_lp_solution(model);
  LpNlpSolution *s = model->pSolution;
  // Every array gets its room first, by the routine a model edit calls before it
  // changes anything; a failure here drops the record.
  if (mdl_reserve_lp_solution(model, model->nVars) != 0) return fail_lp(model);
  if (mdl_lp_row_count(model) != s->nConsHeld) {
    mem_free(&s->pRowWork);
    s->nConsHeld = model->nCons;
  }
  s->nVarsHeld = model->nVars;
  s->nModelStatus = KX_STATUS_UNKNOWN;
  return 0;
}

int mdl_reserve_lp_solution(KXmodel model, int cols, int newRows) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *s = model->pSolution;
  if (!s) return 0;
  // Each array is grown aside, so that a failure leaves every array whole (some
  // possibly larger than the capacities say); the capacities move once all are in
  // place.
  const bool ipm = has_ipm_arrays(s);
  const int extra = pool_row_room(model);
  const int m = mdl_lp_row_count(model) + newRows;
  if (m != s->nConsHeld && m > s->nConsCap) {
    const int R = std::max(model->nConsAlloc, m + extra);
    const int keep = std::min(s->nConsHeld, model->nCons);
    if (mem_grow_aside(&s->panRstatus, s->nConsCap, R) != 0 ||
        regrow_pair(&s->padS, &s->padY, R, s->nConsCap, keep) != 0 ||
        (ipm && regrow_pair(&s->padIpmS, &s->padIpmY, R, s->nConsCap, keep) != 0))
      return KXERR_NOT_ENOUGH_MEMORY;
    s->nConsCap = R;
  }
  if (ipm && !s->padIpmS && s->nConsCap > 0 && make_pair(&s->padIpmS, &s->padIpmY, s->nConsCap) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (cols != s->nVarsHeld && cols > s->nVarsCap) {
    const int Q = std::max(model->nVarsAlloc, cols);
    const int keep = std::min(s->nVarsHeld, cols);
    if (mem_grow_aside(&s->panCstatus, s->nVarsCap, Q) != 0 ||
        regrow_pair(&s->padDj, &s->padX, Q, s->nVarsCap, keep) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    if (s->padDjCone && mem_grow_aside(&s->padDjCone, keep, Q) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    if (ipm && regrow_pair(&s->padIpmDj, &s->padIpmX, Q, s->nVarsCap, keep) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    s->nVarsCap = Q;
  }
  const int colCap = std::max(cols, s->nVarsCap);
  if (has_cones(model) && !s->padDjCone && colCap > 0 &&
      mem_calloc_doubles(&s->padDjCone, colCap, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (ipm && !s->padIpmDj && s->nVarsCap > 0 && make_pair(&s->padIpmDj, &s->padIpmX, s->nVarsCap) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int mdl_alloc_ipm_solution_arrays(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pSolution) return 0;
  LpNlpSolution *s = model->pSolution;
  if (s->padIpmDj && (s->padIpmS || s->nConsCap == 0)) return 0;
  // Sized by the record's capacities, laid out like the simplex pairs, so that later
  // growth within the capacity stays inside them.
  if (!s->padIpmS && make_pair(&s->padIpmS, &s->padIpmY, s->nConsCap) != 0) return fail_lp(model);
  if (!s->padIpmDj && make_pair(&s->padIpmDj, &s->padIpmX, s->nVarsCap) != 0)
    return fail_lp(model);
  s->nIpmStatus = KX_STATUS_UNLOADED;
  return 0;
}

int mdl_free_lp_solution(LpNlpSolution **pRecord) {
  if (!pRecord || !*pRecord) return 0;
  free_lp_arrays(*pRecord);
  mem_free(pRecord);
  return 0;
}
