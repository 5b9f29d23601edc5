// Switching pool cuts on and off, retyping and re-bounding them, and deleting them.
// While the rows stored in the model are current, every change is recorded in the
// pool's change list and patched in place: the model's row type or right-hand side,
// the slack of the kept simplex work and the external solver's copy, so that the next
// solve starts from the previous basis.  Otherwise only the pool changes and the
// solver memory goes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/ext_solver.h"
#include "mip/cuts/pool_internal.h"
#include "model/edit_steps.h"
#include "model/solution.h"
#include "simplex/simplex_work.h"

using namespace cutpool;

namespace {

// The change list with room for the pool's cuts and their type characters, or null
// when it cannot be had.
int *change_list(CutPool *p) {
  const int want = p->count + p->count / 2;
  if (want >= p->changeListCapacity) {
    const int cap = want + 1000;
    int *fresh = nullptr;
    if (mem_calloc_ints(&fresh, cap, MEM_HERE) != 0) return nullptr;
    mem_free(&p->changeList);
    p->changeList = fresh;
    p->changeListCapacity = cap;
  }
  return p->changeList;
}

// Records the row-type changes of one call.
struct TypeChanges {
  KXmodel m;
  CutPool *p;
  int *list;    // null: the rows are stale or the list could not be had
  int used = 0;

  TypeChanges(KXmodel model, CutPool *pool) : m(model), p(pool) {
    list = model->nCutPoolMergeCurrent ? change_list(pool) : nullptr;
  }
  void record(int k, char type) {
    if (!list) {
      m->nCutPoolMergeCurrent = 0;
      return;
    }
    list[used] = m->nCons + k;
    list[p->count + used] = type;
    ++used;
  }
};

void loaded_statuses(KXmodel m, bool rhs) {
  m->nLoadState = KX_STATUS_LOADED;
  if (LpNlpSolution *s = m->pSolution) {
    if (rhs) {
      if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
      s->nMethodPlus1 = 0;
      return;
    }
    s->nModelStatus = KX_STATUS_LOADED;
    if (s->nBasisStatus != KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_LOADED;
    if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_LOADED;
  }
}

// The recorded changes applied to the model, the simplex work and the external
// solver.  releaseWhenStale: activation and deactivation give the solver memory up
// when the rows could not be patched.
void apply_types(TypeChanges &tc, bool releaseWhenStale) {
  KXmodel m = tc.m;
  CutPool *p = tc.p;
  if (!m->nCutPoolMergeCurrent) {
    if (releaseWhenStale) KXfreeSolverMemory(m);
    return;
  }
  if (tc.used == 0) return;
  const int rows = m->nCons + p->count;
  SimplexWork *w = m->pSimplexWork;
  if (w && (w->m != rows || w->n != m->nVars || w->nCannotPatch)) {
    KXfreeSolverMemory(m);
    w = nullptr;
  }
  for (int i = 0; i < tc.used; ++i) {
    const int r = tc.list[i];
    const char t = static_cast<char>(tc.list[p->count + i]);
    if (r < 0 || r >= rows || (t != 'E' && t != 'G' && t != 'L' && t != 'N')) {
      m->nCutPoolMergeCurrent = 0;
      KXfreeSolverMemory(m);
      return;
    }
    const char old = m->pachConTypes[r];
    m->pachConTypes[r] = t;
    if (w && old != t) mdl_patch_row_type(w, r, old, t, m->padB[r]);
  }
  bool failed = false;
  if (m->pExtSolverData) {
    ExtSolverRecord *ext = mdl_ext_record(m);
    if (ext && ext->setRowTypes) {
      std::vector<char> types(static_cast<size_t>(tc.used));
      for (int i = 0; i < tc.used; ++i) types[i] = static_cast<char>(tc.list[p->count + i]);
      m->nCons += p->count;
      failed = ext->setRowTypes(m, m->pExtSolverData, tc.used, tc.list, types.data()) != 0;
      m->nCons -= p->count;
    } else {
      if (ext && ext->releaseTask) ext->releaseTask(&m->pExtSolverData, ext);
      m->pExtSolverData = nullptr;
    }
  }
  if (m->pSimplexWork) {
    m->pSimplexWork->nBoundsChanged = 1;
    m->pSimplexWork->nDataChanged = 1;
  }
  loaded_statuses(m, false);
  if (failed) {
    m->nCutPoolMergeCurrent = 0;
    KXfreeSolverMemory(m);
  }
}

}  // namespace

int pool_activate_cuts(KXmodel m, int n, const int *list) {
  CutPool *p = pool_of(m);
  if (!p || n <= 0 || !list) return 0;
  TypeChanges tc(m, p);
  for (int i = 0; i < n; ++i) {
    const int k = list[i];
    if (!in_range(p, k)) continue;
    if (p->state[k] == 0) {
      p->state[k] = 1;
      p->age[k] = 0;
      tc.record(k, p->sense[k]);
    } else {
      p->state[k] = std::min<signed char>(p->state[k], 1);
    }
  }
  apply_types(tc, true);
  return 0;
}

int pool_deactivate_cuts(KXmodel m, int n, const int *list) {
  CutPool *p = pool_of(m);
  if (!p || n <= 0 || !list) return 0;
  TypeChanges tc(m, p);
  for (int i = 0; i < n; ++i) {
    const int k = list[i];
    if (!in_range(p, k) || p->state[k] != 1) continue;
    p->state[k] = 0;
    p->age[k] = 0;
    tc.record(k, 'N');
  }
  apply_types(tc, true);
  return 0;
}

int pool_update_active(KXmodel m, const int *rowStatus, int minAge, int noDeactivate,
                       int minLength) {
  CutPool *p = pool_of(m);
  if (!p || !rowStatus) {
    if (m && !m->nCutPoolMergeCurrent) KXfreeSolverMemory(m);
    return 0;
  }
  TypeChanges tc(m, p);
  int activated = 0;
  const int base = m->nCons;
  for (int k = 0; k < p->count; ++k) {
    if (p->flags[k] & CUT_FLAG_SKIP) continue;
    const bool basic = rowStatus[base + k] >= 0;
    if (p->state[k] == 0 && !basic) {
      p->state[k] = 1;
      p->age[k] = 0;
      tc.record(k, p->sense[k]);
      ++activated;
    } else if (p->state[k] == 1 && basic && !noDeactivate && p->age[k] >= minAge &&
               row_end(p, k) - row_begin(p, k) >= minLength) {
      p->state[k] = 0;
      tc.record(k, 'N');
    }
  }
  apply_types(tc, true);
  return activated;
}

int pool_set_senses(KXmodel m, int n, const int *list, const char *senses) {
  CutPool *p = pool_of(m);
  if (!p || n <= 0 || !list || !senses) return 0;
  TypeChanges tc(m, p);
  for (int i = 0; i < n; ++i) {
    const int k = list[i];
    if (!in_range(p, k)) continue;
    p->sense[k] = senses[i];
    if (p->state[k] != 0)
      tc.record(k, senses[i]);
    else if (!tc.list)
      m->nCutPoolMergeCurrent = 0;
  }
  apply_types(tc, false);
  return 0;
}

int pool_set_rhs(KXmodel m, int n, const int *list, const double *values) {
  CutPool *p = pool_of(m);
  if (!p || n <= 0 || !list || !values) return 0;
  for (int i = 0; i < n; ++i) {
    const int k = list[i];
    if (!in_range(p, k)) continue;
    p->rhs[k] = values[i];
    p->boundSlack[k] = 1e30;
    p->age[k] = 0;
  }
  if (!m->nCutPoolMergeCurrent) return 0;
  // Entries outside the pool are left out before anything is patched, so that the
  // model, the simplex work and the external copy always agree.
  const int base = m->nCons;
  std::vector<int> rows;
  std::vector<double> vals;
  rows.reserve(static_cast<size_t>(n));
  vals.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) {
      rows.push_back(base + list[i]);
      vals.push_back(values[i]);
    }
  if (rows.empty()) return 0;
  SimplexWork *w = m->pSimplexWork;
  if (w && (w->m != base + p->count || w->n != m->nVars || w->nCannotPatch)) {
    KXfreeSolverMemory(m);
    w = nullptr;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i];
    m->padB[r] = vals[i];
    if (w) w->padRhs[r] = (w->padRowScale ? w->padRowScale[r] : 1.0) * vals[i];
  }
  if (m->pExtSolverData) {
    ExtSolverRecord *ext = mdl_ext_record(m);
    if (ext && ext->setRhs) {
      m->nCons += p->count;
      const int rc = ext->setRhs(m, m->pExtSolverData, static_cast<int>(rows.size()), rows.data(),
                                 vals.data());
      m->nCons -= p->count;
      if (rc) m->nCutPoolMergeCurrent = 0;
    } else {
      if (ext && ext->releaseTask) ext->releaseTask(&m->pExtSolverData, ext);
      m->pExtSolverData = nullptr;
    }
  }
  if (m->pSimplexWork) {
    m->pSimplexWork->nBoundsChanged = 1;
    m->pSimplexWork->nRhsChanged = 1;
    m->pSimplexWork->nDataChanged = 1;
  }
  loaded_statuses(m, true);
  return 0;
}

int pool_delete_cuts(KXmodel m, int n, const int *list) {
  CutPool *p = pool_of(m);
  if (!p || n <= 0 || !list) return 0;
  bool any = false;
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) {
      p->sense[list[i]] = 'N';
      any = true;
    }
  if (!any) return 0;
  LMatrix *r = p->rows;
  int kept = 0, pos = 0;
  for (int k = 0; k < p->count; ++k) {
    const int b = r->begin[k], e = r->begin[k + 1];
    if (p->sense[k] == 'N') continue;
    p->sense[kept] = p->sense[k];
    p->cutClass[kept] = p->cutClass[k];
    p->rhs[kept] = p->rhs[k];
    p->boundSlack[kept] = p->boundSlack[k];
    p->age[kept] = p->age[k];
    p->maxAbsCoef[kept] = p->maxAbsCoef[k];
    p->state[kept] = p->state[k];
    p->flags[kept] = p->flags[k];
    r->begin[kept] = pos;
    for (int i = b; i < e; ++i) {
      if (r->value[i] == 0.0) continue;  // a NaN is kept
      r->index[pos] = r->index[i];
      r->value[pos] = r->value[i];
      ++pos;
    }
    ++kept;
  }
  r->begin[kept] = pos;
  r->count = kept;
  p->count = kept;
  m->nCutPoolMergeCurrent = 0;
  KXfreeSolverMemory(m);
  return 0;
}

void pool_clear_changed_rows(KXmodel m) {
  CutPool *p = pool_of(m);
  if (p && p->changeList && p->changeListCapacity > 0)
    std::memset(p->changeList, 0, sizeof(int) * static_cast<size_t>(p->changeListCapacity));
}
