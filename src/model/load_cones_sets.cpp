// KXloadConeData and KXloadSETSData: second-order cones, and special ordered and
// cardinality sets.
//
// Both check every cone or set before they touch the model and build the new arrays
// aside, so a rejected load leaves the model's cones or sets as they were.
#include <cstring>
#include <new>
#include <vector>

#include "driver/info/model_stats.h"
#include "model/load_common.h"
#include "model/solver_memory.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

// Member count of entry i of a start array, or -1 when the starts are unusable.
long long span_of(const int *starts, int i) {
  if (starts[i] < 0) return -1;
  return static_cast<long long>(starts[i + 1]) - starts[i];
}

int load_cones(KXmodel m, int n, const char *types, const int *starts, const int *members) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nQCnnz > 0 || m->nNLPnnz > 0 || m->nNLPobj > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!types || !starts || !members) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_ERROR_IN_INPUT;

  // The new cones replace the old ones, so only their own members count here.
  std::vector<unsigned char> inCone(static_cast<size_t>(m->nVars > 0 ? m->nVars : 1), 0);
  long long total = 0;
  for (int i = 0; i < n; ++i) {
    const char t = types[i];
    if (t != 'Q' && t != 'R') return KXERR_INVALID_CONSTRAINT_TYPE;
    const long long len = span_of(starts, i);
    if (len < (t == 'Q' ? 1 : 2)) return KXERR_INVALID_COLUMN_NONZEROES;
    for (long long k = starts[i]; k < starts[i] + len; ++k) {
      const int j = members[k];
      if (j < 0 || j >= m->nVars || inCone[j]) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
      inCone[j] = 1;
    }
    total += len;
  }
  if (total >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;

  char *newTypes = nullptr;
  int *newBeg = nullptr, *newLen = nullptr, *newCols = nullptr;
  char *count = nullptr;
  int rc = 0;
  rc = rc ? rc : mem_malloc_chars(&newTypes, n, MEM_HERE);
  rc = rc ? rc : mem_malloc_ints(&newBeg, static_cast<mem_count_t>(n) + 1, MEM_HERE);
  rc = rc ? rc : mem_malloc_ints(&newLen, n, MEM_HERE);
  rc = rc ? rc : mem_malloc_ints(&newCols, static_cast<mem_count_t>(total), MEM_HERE);
  rc = rc ? rc : mem_calloc_chars(&count, mdl_cap(m->nVarsAlloc, m->nVars), MEM_HERE);
  if (rc) {
    mem_free(&newTypes);
    mem_free(&newBeg);
    mem_free(&newLen);
    mem_free(&newCols);
    mem_free(&count);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int pos = 0;
  for (int i = 0; i < n; ++i) {
    const int len = starts[i + 1] - starts[i];
    newTypes[i] = types[i];
    newLen[i] = len;
    newBeg[i] = pos;
    for (int k = 0; k < len; ++k) {
      const int j = members[starts[i] + k];
      newCols[pos + k] = j;
      count[j] = 1;
    }
    pos += len;
  }
  newBeg[n] = pos;

  mem_free(&m->pachConeTypes);
  mem_free(&m->paiConebegcone);
  mem_free(&m->panConeLen);
  mem_free(&m->paiConecols);
  mem_free(&m->pachVarConeCount);
  // Names given for the cones that are replaced would describe other cones.
  mem_free(&m->paiConeNameOfs);
  mem_free(&m->pachConeNames);
  opt_free_cone_name_hash(m);
  m->pachConeTypes = newTypes;
  m->paiConebegcone = newBeg;
  m->panConeLen = newLen;
  m->paiConecols = newCols;
  m->pachVarConeCount = reinterpret_cast<unsigned char *>(count);
  m->nCones = n;
  m->nConennz = m->nConennzAlloc = pos;

  rc = mdl_load_closing(m);
  const int report = opt_report_qc_stats(m);
  return rc ? rc : report;
}

int load_sets(KXmodel m, int n, const char *types, const int *card, const int *starts,
              const int *members) {
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nSets > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!types || !starts || !members) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 0) return KXERR_ERROR_IN_INPUT;

  // mark[j] holds i + 1 while set i is checked: a column may be in several sets but
  // only once in each.
  std::vector<int> mark(static_cast<size_t>(m->nVars > 0 ? m->nVars : 1), 0);
  long long total = 0;
  bool anyCard = false;
  for (int i = 0; i < n; ++i) {
    const int t = static_cast<unsigned char>(types[i]);
    if (t < 1 || t > 4) return KXERR_INVALID_CONSTRAINT_TYPE;
    if (t == 4) {
      if (!card) return KXERR_ILLEGAL_NULL_POINTER;
      if (card[i] < 0) return KXERR_INPUT_OUT_SIDE_ALLOWED_RANGE;
      anyCard = true;
    }
    const long long len = span_of(starts, i);
    if (len < (t == 2 ? 2 : (t == 4 ? 0 : 1))) return KXERR_INVALID_COLUMN_NONZEROES;
    for (long long k = starts[i]; k < starts[i] + len; ++k) {
      const int j = members[k];
      if (j < 0 || j >= m->nVars || mark[j] == i + 1) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
      mark[j] = i + 1;
    }
    total += len;
  }
  if (total >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;

  char *newTypes = nullptr;
  int *newCard = nullptr, *newBeg = nullptr, *newLen = nullptr, *newCols = nullptr;
  int rc = 0;
  rc = rc ? rc : mem_malloc_chars(&newTypes, n, MEM_HERE);
  if (anyCard) rc = rc ? rc : mem_calloc_ints(&newCard, n, MEM_HERE);
  rc = rc ? rc : mem_malloc_ints(&newBeg, static_cast<mem_count_t>(n) + 1, MEM_HERE);
  rc = rc ? rc : mem_malloc_ints(&newLen, n, MEM_HERE);
  rc = rc ? rc : mem_malloc_ints(&newCols, static_cast<mem_count_t>(total), MEM_HERE);
  if (rc) {
    mem_free(&newTypes);
    mem_free(&newCard);
    mem_free(&newBeg);
    mem_free(&newLen);
    mem_free(&newCols);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  const int pos = mdl_copy_sets(n, 0, 0, types, card, starts, members, newTypes, newCard, newBeg,
                                newLen, newCols);
  newBeg[n] = pos;
  mdl_install_set_arrays(m, newTypes, newCard, newBeg, newLen, newCols);
  m->nSets = m->nSetsAlloc = n;
  m->nSETnnz = m->nSETnnzAlloc = pos;

  rc = mdl_load_closing(m);
  const int report = opt_report_sets_stats(m);
  return rc ? rc : report;
}

}  // namespace

static int load_cone_data(KXmodel pModel, int nCone, const char *pszConeTypes,
                          const int *paiConebegcone, const int *paiConecols) {
  try {
    return load_cones(pModel, nCone, pszConeTypes, paiConebegcone, paiConecols);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadConeData(KXmodel pModel, int nCone, const char *pszConeTypes,
                         const int *paiConebegcone, const int *paiConecols) {
  return run_model_change(pModel, [&] {
    return load_cone_data(pModel, nCone, pszConeTypes, paiConebegcone, paiConecols);
  });
}

static int load_sets_data(KXmodel pModel, int nSETS, const char *pszSETStype, const int *paiCARDnum,
                          const int *paiSETSbegcol, const int *paiSETSvarndx) {
  try {
    return load_sets(pModel, nSETS, pszSETStype, paiCARDnum, paiSETSbegcol, paiSETSvarndx);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadSETSData(KXmodel pModel, int nSETS, const char *pszSETStype,
                         const int *paiCARDnum, const int *paiSETSbegcol,
                         const int *paiSETSvarndx) {
  return run_model_change(pModel, [&] {
    return load_sets_data(pModel, nSETS, pszSETStype, paiCARDnum, paiSETSbegcol, paiSETSvarndx);
  });
}
