// KXloadNLPData: the nonlinear pattern of a model whose functions the host evaluates
// through callbacks, and the routines on that pattern that other loaders share.
//
// Every nonlinear position must also be a matrix entry: a missing one is inserted
// with value 0, at its ascending place in the column.  The load checks all its input
// and makes every array and all the room it needs before it changes anything, so a
// rejected or failed load leaves the model's data as it was (the matrix may only have
// gained free room, or have had its columns sorted).
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "driver/info/model_stats.h"
#include "model/column_space.h"
#include "model/load_common.h"
#include "model/nlp_pattern.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "model/sort_columns.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

struct NlpArrays {
  int *cols = nullptr;     // paiNLPcols
  int *lens = nullptr;     // panNLPcols
  int *pos = nullptr;      // paiNLPpos
  int *obj = nullptr;      // paiNLPobj
  int *objPos = nullptr;   // paiNLPobjPos
  int *rowLen = nullptr;   // panNLPRowLen

  void release() {
    mem_free(&cols);
    mem_free(&lens);
    mem_free(&pos);
    mem_free(&obj);
    mem_free(&objPos);
    mem_free(&rowLen);
  }
};

void free_model_nlp(KXmodel m) {
  mem_free(&m->paiNLPcols);
  mem_free(&m->panNLPcols);
  mem_free(&m->paiNLPpos);
  mem_free(&m->paiNLPobj);
  mem_free(&m->paiNLPobjPos);
  mem_free(&m->panNLPRowLen);
  m->nNLPnnz = m->nNLPnnzAlloc = m->nNLPobj = 0;
}

// Checks the pattern; fills the number of rows of each column that are not matrix
// entries yet.  Returns 0 or the first fault's code.
int check_pattern(KXmodel m, const int *starts, const int *lengths, const int *rows, int nObj,
                  const int *objCols, std::vector<int> &missing, long long *total) {
  const int nv = m->nVars, nc = m->nCons;
  std::vector<int> inColumn(static_cast<size_t>(nc > 0 ? nc : 1), 0);  // row marks of column j
  std::vector<int> seen(inColumn.size(), 0);                           // j + 1 once given
  *total = 0;
  for (int j = 0; j < nv; ++j) {
    const int len = lengths[j];
    if (len < 0) return KXERR_INVALID_COLUMN_NONZEROES;
    if (len == 0) continue;
    if (starts[j] < 0) return KXERR_INVALID_COLUMN_BEGINNING_INDEX_VECTOR;
    const int beg = m->paiAcols[j];
    for (int k = 0; k < m->panAcols[j]; ++k) inColumn[m->paiArows[beg + k]] = j + 1;
    for (int e = starts[j]; e < starts[j] + len; ++e) {
      const int r = rows[e];
      if (r < 0 || r >= nc) return KXERR_INDEX_OUT_OF_RANGE;
      if (seen[r] == j + 1) return KXERR_INDEX_HAS_DUPLICATES;
      seen[r] = j + 1;
      if (inColumn[r] != j + 1) ++missing[j];
    }
    *total += len;
  }
  std::vector<char> objSeen(static_cast<size_t>(nv > 0 ? nv : 1), 0);
  for (int k = 0; k < nObj; ++k) {
    const int j = objCols[k];
    if (j < 0 || j >= nv) return KXERR_INDEX_OUT_OF_RANGE;
    if (objSeen[j]) return KXERR_INDEX_HAS_DUPLICATES;
    objSeen[j] = 1;
  }
  if (*total + nObj + 1 >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int make_arrays(KXmodel m, long long total, int nObj, NlpArrays &a) {
  const mem_count_t capV = static_cast<mem_count_t>(mdl_cap(m->nVarsAlloc, m->nVars));
  const mem_count_t capC = static_cast<mem_count_t>(mdl_cap(m->nConsAlloc, m->nCons));
  int rc = 0;
  rc = rc ? rc : mem_calloc_ints(&a.cols, capV + 1, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.lens, capV, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.pos, static_cast<mem_count_t>(total + nObj + 1), MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.obj, capV, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.objPos, capV, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&a.rowLen, capC + 1, MEM_HERE);
  if (rc) a.release();
  return rc;
}

// Positions of the given rows in column j (sorted, with room for every missing row),
// inserting the missing ones with value 0; pos receives them in the given order.
int place_column(KXmodel m, int j, const int *rows, const double *coef, int len, int *pos,
                 std::vector<std::pair<int, int>> &order) {
  order.clear();
  for (int e = 0; e < len; ++e) order.emplace_back(e, rows[e]);
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
                     return a.second < b.second;
                   });
  const int beg = m->paiAcols[j];
  const int room = m->paiAcols[j + 1] - beg;
  int *colRows = m->paiArows + beg;
  double *colVal = m->padAcoef + beg;
  int p = 0;
  for (const auto &entry : order) {
    const int r = entry.second;
    while (p < m->panAcols[j] && colRows[p] < r) ++p;
    if (p == m->panAcols[j] || colRows[p] != r) {
      if (m->panAcols[j] >= room) return KXERR_INTERNAL_ERROR;
      for (int q = m->panAcols[j]; q > p; --q) {
        colRows[q] = colRows[q - 1];
        colVal[q] = colVal[q - 1];
      }
      colRows[p] = r;
      colVal[p] = 0.0;
      ++m->panAcols[j];
      ++m->nNonz;
    }
    pos[entry.first] = p;
    if (coef) colVal[p] = coef[entry.first];
  }
  std::sort(pos, pos + len);
  return 0;
}

int load_nlp(KXmodel m, const int *starts, const int *lengths, const double *coef,
             const int *rows, int nObj, const int *objCols, const double *objCoef) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nQCnnz > 0 || m->nConennz > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!starts || !lengths || !rows || (nObj > 0 && !objCols)) return KXERR_ILLEGAL_NULL_POINTER;
  if (nObj < 0) return KXERR_ERROR_IN_INPUT;
  const int nv = m->nVars;

  std::vector<int> missing(static_cast<size_t>(nv > 0 ? nv : 1), 0);
  long long total = 0;
  int rc = check_pattern(m, starts, lengths, rows, nObj, objCols, missing, &total);
  if (rc) return rc;
  // The sort room of the longest column, taken before anything is built: placing the
  // columns below must not allocate.
  int longest = 0;
  for (int j = 0; j < nv; ++j) longest = std::max(longest, lengths[j]);
  std::vector<std::pair<int, int>> order;
  order.reserve(static_cast<size_t>(longest));

  NlpArrays a;
  rc = make_arrays(m, total, nObj, a);
  if (rc) return rc;
  bool anyMissing = false;
  for (int j = 0; j < nv; ++j) anyMissing = anyMissing || missing[j] > 0;
  if (anyMissing) rc = mdl_reserve_column_space(m, missing.data());
  if (!rc && !m->nSortedCols) rc = mdl_sort_column_entries(m);
  if (rc) {
    a.release();
    return rc;
  }

  // Nothing below can fail: the old pattern gives way to the new one.
  opt_free_matrix_copies(m);
  free_model_nlp(m);
  mdl_set_nlp_convex(m, 0);
  m->nNLPVars = m->nNLPCons = 0;
  for (int j = 0; j < nv; ++j) {
    a.lens[j] = lengths[j];
    for (int e = starts[j]; e < starts[j] + lengths[j]; ++e)
      if (a.rowLen[rows[e]]++ == 0) ++m->nNLPCons;
  }
  int running = 0;
  for (int j = 0; j < nv; ++j) {
    a.cols[j] = running;
    const int len = lengths[j];
    if (len == 0) continue;
    ++m->nNLPVars;
    rc = place_column(m, j, rows + starts[j], coef ? coef + starts[j] : nullptr, len,
                      a.pos + running, order);
    if (rc) break;  // room was reserved for every missing row: not reached
    running += len;
  }
  a.cols[nv] = running;
  if (!rc) {
    if (nObj > 0) ++m->nNLPCons;
    for (int k = 0; k < nObj; ++k) {
      const int j = objCols[k];
      if (a.lens[j] == 0) ++m->nNLPVars;
      if (objCoef) m->padC[j] = objCoef[k];
      a.objPos[j] = 1;
    }
    int next = 0;
    for (int j = 0; j < nv && next < nObj; ++j)
      if (a.objPos[j]) {
        a.obj[next] = j;
        a.objPos[j] = ++next;
      }
  }
  m->paiNLPcols = a.cols;
  m->panNLPcols = a.lens;
  m->paiNLPpos = a.pos;
  m->paiNLPobj = a.obj;
  m->paiNLPobjPos = a.objPos;
  m->panNLPRowLen = a.rowLen;
  m->nNLPnnz = m->nNLPnnzAlloc = static_cast<int>(total);
  m->nNLPobj = nObj;
  if (rc) return rc;

  mdl_free_mip_solution(&m->pMipSolution);
  // Matrix entries were inserted or overwritten: cached row counts and a kept simplex
  // context no longer match.
  KXfreeSolverMemory(m);
  return opt_report_nlp_stats(m);
}

}  // namespace

int mdl_sort_nlp_entries(KXmodel m, int count) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nCons == 0 || m->nVars == 0 || count == 0 || !m->paiNLPcols || !m->panNLPcols) return 0;
  int maxPos = 0;
  for (int e = 0; e < count; ++e) maxPos = std::max(maxPos, m->paiNLPpos[e]);
  int *bucket = nullptr;  // maxPos + 2 starts
  int *owner = nullptr;   // column of each entry, in bucket order
  if (mem_calloc_ints(&bucket, static_cast<mem_count_t>(maxPos) + 2, MEM_HERE) ||
      mem_malloc_ints(&owner, static_cast<mem_count_t>(count) + 1, MEM_HERE)) {
    mem_free(&bucket);
    mem_free(&owner);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int j = 0; j < m->nVars; ++j)
    for (int e = m->paiNLPcols[j]; e < m->paiNLPcols[j] + m->panNLPcols[j]; ++e)
      ++bucket[m->paiNLPpos[e] + 1];
  for (int v = 0; v <= maxPos; ++v) bucket[v + 1] += bucket[v];
  for (int j = 0; j < m->nVars; ++j)
    for (int e = m->paiNLPcols[j]; e < m->paiNLPcols[j] + m->panNLPcols[j]; ++e)
      owner[bucket[m->paiNLPpos[e]]++] = j;
  // bucket[v] is now the end of value v's run; walk the runs in ascending order.
  for (int j = 0; j < m->nVars; ++j) m->panNLPcols[j] = 0;
  int e = 0;
  for (int v = 0; v <= maxPos; ++v)
    for (; e < bucket[v]; ++e) {
      const int j = owner[e];
      m->paiNLPpos[m->paiNLPcols[j] + m->panNLPcols[j]++] = v;
    }
  mem_free(&bucket);
  mem_free(&owner);
  return 0;
}

int mdl_load_nlp_objective_columns(KXmodel m, int count, const int *cols, const double *values) {
  if (!m || (count > 0 && !cols)) return KXERR_ILLEGAL_NULL_POINTER;
  if (count <= 0) {
    mem_free(&m->paiNLPobj);
    m->nNLPobj = 0;
    if (m->paiNLPobjPos)
      std::memset(m->paiNLPobjPos, 0, sizeof(int) * mdl_cap(m->nVarsAlloc, m->nVars));
    return 0;
  }
  for (int k = 0; k < count; ++k)
    if (cols[k] < 0 || cols[k] >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  const int cap = mdl_cap(m->nVarsAlloc, m->nVars);
  int *list = nullptr;
  if (mem_calloc_ints(&list, cap, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!m->paiNLPobjPos && mem_calloc_ints(&m->paiNLPobjPos, cap, MEM_HERE)) {
    mem_free(&list);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  std::memset(m->paiNLPobjPos, 0, sizeof(int) * cap);
  for (int k = 0; k < count; ++k) {
    if (values) m->padC[cols[k]] = values[k];
    m->paiNLPobjPos[cols[k]] = 1;
  }
  int next = 0;
  for (int j = 0; j < m->nVars; ++j)
    if (m->paiNLPobjPos[j]) {
      list[next] = j;
      m->paiNLPobjPos[j] = ++next;
    }
  mem_free(&m->paiNLPobj);
  m->paiNLPobj = list;
  return 0;
}

int mdl_cmp_int(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int mdl_cmp_pair_second(const void *a, const void *b) {
  const int x = static_cast<const int *>(a)[1], y = static_cast<const int *>(b)[1];
  return x < y ? -1 : (x > y ? 1 : 0);
}

static int load_nlp_data(KXmodel pModel, const int *paiNLPcols, const int *panNLPcols,
                         const double *padNLPcoef, const int *paiNLProws, int nNLPobj,
                         const int *paiNLPobj, const double *padNLPobjCoef) {
  try {
    return load_nlp(pModel, paiNLPcols, panNLPcols, padNLPcoef, paiNLProws, nNLPobj, paiNLPobj,
                    padNLPobjCoef);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXloadNLPData(KXmodel pModel, const int *paiNLPcols, const int *panNLPcols,
                        const double *padNLPcoef, const int *paiNLProws, int nNLPobj,
                        const int *paiNLPobj, const double *padNLPobjCoef) {
  return run_model_change(pModel, [&] {
    return load_nlp_data(pModel, paiNLPcols, panNLPcols, padNLPcoef, paiNLProws, nNLPobj, paiNLPobj,
                         padNLPobjCoef);
  });
}
