// The cut pool record: creation, geometric growth, trimming, release, adding cuts and
// reading them back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "env/options/mip_options.h"
#include "mip/cuts/pool_internal.h"
#include "model/solution.h"

using namespace cutpool;

namespace cutpool {

// Stores cuts as rows of one matrix laid end to end, beside parallel arrays that hold a value per
// cut. Capacity for cuts and capacity for nonzeros grow separately, both through pool_grow.
// pool_add_cuts drives the main path: it creates the pool if needed, makes room, appends the rows,
// and then extends the model's solution record to cover them. The readers take a cut's position in
// the pool and return either copies or pointers into its storage.
double zero_tol(KXmodel m) { return m && m->pMipOptions ? m->pMipOptions->dZeroTol : 1e-10; }

// Leaves one zeroed counter per column. The new block is obtained before the old one is freed, so
// a failed allocation keeps the old array and its matching length. A model without columns ends
// with a null array of length 0.
int zero_column_counts(KXmodel m, CutPool *p) {
  const int n = m->nVars;
  if (!p->columnCounts || p->columnCountsLength != n) {
    int *fresh = nullptr;
    if (n > 0 && mem_calloc_ints(&fresh, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    mem_free(&p->columnCounts);
    p->columnCounts = fresh;
    p->columnCountsLength = n;
    return 0;
  }
  if (n > 0) std::memset(p->columnCounts, 0, sizeof(int) * static_cast<size_t>(n));
  return 0;
}

double row_max_abs(const CutPool *p, int k) {
  double best = 0.0;
  for (int e = row_begin(p, k); e < row_end(p, k); ++e) best = std::max(best, std::fabs(p->rows->value[e]));
  return best;
}

}  // namespace cutpool

namespace {

// Every per-cut array resized from had to cap entries; stops at the first failure.  The
// arrays resized so far and those left keep at least had entries, so the pool stays
// usable at its old capacity.
int resize_cut_arrays(CutPool *p, int had, int cap) {
  if (resize_kept(&p->rhs, had, cap) || resize_kept(&p->boundSlack, had, cap) ||
      resize_kept(&p->maxAbsCoef, had, cap) || resize_kept(&p->age, had, cap) ||
      resize_kept(&p->sense, had, cap) || resize_kept(&p->state, had, cap) ||
      resize_kept(&p->flags, had, cap) || resize_kept(&p->cutClass, had, cap))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// A new pool has capacity 0 and no arrays; pool_grow recognises that state and builds them.
int ensure_pool(KXmodel m) {
  if (m->pCutPool) return 0;
  m->pCutPool = pool_alloc();
  return m->pCutPool ? 0 : KXERR_NOT_ENOUGH_MEMORY;
}

// The LP solution record made large enough for the merged rows; the new cuts' rows
// (from pool index first on) are basic.  The primal status survives the resize.
int size_solution_record(KXmodel m, const CutPool *p, int first) {
  LpNlpSolution *s = m->pSolution;
  // A model without a solution record has nothing to extend, so this counts as success.
  if (!s) return 0;
  const int need = m->nCons + p->count;
  if (s->nConsCap < need) {
    // The resize can replace the record, so the statuses are saved first and m->pSolution is read
    // again afterwards.
    const int primal = s->nPrimalStatus, model = s->nModelStatus;
    const int rc = mdl_resize_lp_solution(m);
    if (rc) return rc;
    s = m->pSolution;
    if (!s) return 0;
    s->nPrimalStatus = primal;
    s->nModelStatus = model;
  }
  // A basic row is marked with its own row index, which is nonnegative. With 10 model rows, first
  // = 3 and count = 5, entries 13 and 14 receive 13 and 14.
  if (s->panRstatus && s->nConsCap >= need)
    for (int k = std::max(first, 0); k < p->count; ++k) s->panRstatus[m->nCons + k] = m->nCons + k;
  return 0;
}

}  // namespace

// The record is raw zeroed memory and no constructor runs, so CutPool has to remain a type for
// which all-zero bytes mean an empty pool.
CutPool *pool_alloc() {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(CutPool), MEM_HERE) != 0) return nullptr;
  return reinterpret_cast<CutPool *>(raw);
}

// Both amounts are increments, not totals. The cut capacity is raised after every array has been
// enlarged, so a failure part way leaves the old capacity in force.
int pool_grow(KXmodel m, int addCuts, int addNonzeros) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (ensure_pool(m)) return KXERR_NOT_ENOUGH_MEMORY;
  CutPool *p = m->pCutPool;
  // First sizing. The row matrix may already exist here, because an earlier attempt can have
  // created it and then failed on the per-cut arrays; in that case it is enlarged and reused.
  if (p->capacity == 0) {
    if (addCuts < 1) return 0;
    if (!p->columnCounts || p->columnCountsLength != m->nVars)
      if (zero_column_counts(m, p)) return KXERR_NOT_ENOUGH_MEMORY;
    if (!p->rows) {
      p->rows = util_lmat_create(0, addCuts, std::max(addNonzeros, 0) + 1);
      if (!p->rows) return KXERR_NOT_ENOUGH_MEMORY;
    } else if (!util_lmat_grow_vectors(p->rows, std::max(addCuts, p->rows->count))) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    if (resize_cut_arrays(p, 0, addCuts)) return KXERR_NOT_ENOUGH_MEMORY;
    p->capacity = addCuts;
    return 0;
  }
  if (addCuts > 0) {
    const int cap = p->capacity + addCuts;
    if (p->rows->capacity < cap && !util_lmat_grow_vectors(p->rows, cap)) return KXERR_NOT_ENOUGH_MEMORY;
    if (resize_cut_arrays(p, p->capacity, cap)) return KXERR_NOT_ENOUGH_MEMORY;
    p->capacity = cap;
  }
  if (addNonzeros != 0 && !util_lmat_grow_nonzeros(p->rows, p->rows->nzCapacity + addNonzeros))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Makes room ahead of time for need more nonzeros. The result of the growth is dropped, so a
// caller gets no sign of a failure.
void pool_reserve_nnz(KXmodel m, int need) {
  CutPool *p = pool_of(m);
  if (!p || !p->rows) return;
  const int cap = p->rows->nzCapacity;
  const int freeRoom = cap - used_nonzeros(p);
  // One entry beyond need must stay free. With capacity 500, 450 used and need = 100, the
  // shortfall is 50 and the capacity becomes 500 + 500 + 1000 = 2000. When exactly need + 1
  // entries are free, it still grows, by 990.
  if (freeRoom > need + 1) return;
  (void)util_lmat_grow_nonzeros(p->rows, cap + 10 * (need - freeRoom) + 1000);
}

int pool_trim(KXmodel m) {
  CutPool *p = pool_of(m);
  if (!p) return 0;
  if (p->rows) (void)util_lmat_grow_nonzeros(p->rows, used_nonzeros(p) + 1000);
  // Keeps 100 spare cut slots at most: 40 cuts in a capacity of 600 leave 140. The minimum
  // prevents a trim from enlarging the pool.
  const int cap = std::min(p->count + 100, p->capacity);
  if (cap == p->capacity) return 0;
  // Each array keeps its old, larger block when its reallocation fails: every array
  // then still holds at least cap entries, and a trim that fails loses nothing.
  (void)resize_cut_arrays(p, cap, cap);
  p->capacity = cap;
  return 0;
}

// Releases the matrix alone; the per-cut arrays, count and capacity are left as they are.
void pool_free_rows(KXmodel m) {
  CutPool *p = pool_of(m);
  if (p) util_lmat_free(&p->rows);
}

// The arrays are released before the record that holds their pointers, so an array added to
// CutPool needs its own line here. The model is compressed even when it has no pool.
KXAPI void KXfreeCutpool(KXmodel m) {
  if (!m) return;
  CutPool *p = m->pCutPool;
  if (p) {
    util_lmat_free(&p->rows);
    mem_free(&p->columnCounts);
    mem_free(&p->sense);
    mem_free(&p->rhs);
    mem_free(&p->boundSlack);
    mem_free(&p->maxAbsCoef);
    mem_free(&p->state);
    mem_free(&p->flags);
    mem_free(&p->cutClass);
    mem_free(&p->age);
    mem_free(&p->changeList);
    mem_free(&m->pCutPool);
  }
  KXcompressModel(m);
}

// Row i occupies entries starts[i] up to starts[i + 1], so starts needs n + 1 elements. values and
// indices may be null when starts[n] is 0, and states may be null throughout. New cuts go after
// the existing ones, whose positions do not change.
int pool_add_cuts(KXmodel m, int n, const signed char *states, const char *senses,
                  const int *starts, const double *values, const int *indices, const double *rhs,
                  int keepTiny, int maxCuts) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (n <= 0) return 0;
  if (!senses || !starts || !rhs || (starts[n] > 0 && (!values || !indices)))
    return KXERR_ILLEGAL_NULL_POINTER;
  if (ensure_pool(m)) return KXERR_NOT_ENOUGH_MEMORY;
  CutPool *p = m->pCutPool;

  const int need = starts[n];
  int extraNonzeros = 0;
  if (p->capacity == 0) {
    // The first sizing leaves ample slack: 20 nonzeros ask for 5200.
    extraNonzeros = 10 * need + 5000;
  } else {
    const int used = used_nonzeros(p), cap = p->rows ? p->rows->nzCapacity : 0;
    const int freeRoom = cap - used;
    // Example: cut capacity 200 with 150 used, nonzero capacity 1000 with 900 used, need 300. The
    // extra is 2 * 50 + 100 + 2 * 200 + 5000 = 5600.
    if (freeRoom < need)
      extraNonzeros = static_cast<int>(2.0 * (p->capacity - p->count) + cap / 10 +
                                       2.0 * (need - freeRoom) + std::max(5000.0, freeRoom / 10.0));
  }
  if (n > p->capacity - p->count) {
    int extraCuts;
    if (maxCuts < 0) {
      extraCuts = n + p->capacity / 2 + 100;
    } else {
      // maxCuts limits the spare slots, not the cuts being added: n is always part of the
      // increase, and the spare never drops below 1100. With capacity 500, n = 50 and maxCuts =
      // 2000, d is 850, is lifted to 1000, and the increase is 1150.
      const int d = std::min(2 * p->capacity - n - 100, maxCuts - p->capacity);
      extraCuts = n + std::max(d, 1000) + 100;
    }
    if (const int rc = pool_grow(m, extraCuts, extraNonzeros)) return rc;
  } else if (extraNonzeros > 0) {
    if (const int rc = pool_grow(m, 0, extraNonzeros)) return rc;
  }

  m->nCutPoolMergeCurrent = 0;
  // Done before any row is written, so a failure here returns with the cut count unchanged.
  if (zero_column_counts(m, p)) return KXERR_NOT_ENOUGH_MEMORY;

  // Read after the growth, since pool_grow may have just created the matrix.
  LMatrix *rows = p->rows;
  const int first = p->count;
  (void)util_lmat_set_count(rows, p->count + n);
  const double tol = zero_tol(m);
  int pos = rows->begin[first];
  for (int i = 0; i < n; ++i) {
    const int k = p->count;
    double biggest = 0.0;
    for (int e = starts[i]; e < starts[i + 1]; ++e) {
      const double a = values[e];
      // Written as a negated comparison so that a NaN coefficient is dropped along with the tiny
      // ones unless keepTiny is set. A cut that loses every entry is still stored, as an empty
      // row.
      if (!(std::fabs(a) > tol) && !keepTiny) continue;
      rows->index[pos] = indices[e];
      rows->value[pos] = a;
      ++pos;
      biggest = std::max(biggest, std::fabs(a));
    }
    p->maxAbsCoef[k] = biggest;
    // A missing or negative state becomes 1.
    p->state[k] = states && states[i] >= 0 ? states[i] : 1;
    p->flags[k] = 0;
    p->cutClass[k] = 0;
    p->age[k] = 0;
    p->sense[k] = senses[i];
    p->rhs[k] = rhs[i];
    p->boundSlack[k] = 1e30;
    p->count = k + 1;
    // Closes row k and at the same time gives the next row its start.
    rows->begin[k + 1] = pos;
  }
  // An error from this step arrives after the cuts have been stored; they stay in the pool.
  return size_solution_record(m, p, first);
}

// statesOut must have room for one byte per cut, so callers ask for the count first.
void pool_get_count(KXmodel m, int *countOut, signed char *statesOut) {
  const CutPool *p = pool_of(m);
  const int c = p ? p->count : 0;
  if (countOut) *countOut = c;
  if (statesOut && c > 0) std::memcpy(statesOut, p->state, static_cast<size_t>(c));
}

void pool_get_cut(KXmodel m, int k, int *stateOut, int *flagsOut, int *classOut, char *senseOut,
                  int *nnzOut, int *indicesOut, double *valuesOut, double *rhsOut) {
  // Set before the range test, so a bad index reads as an empty cut while the other outputs keep
  // their old contents. Passing null buffers and nnzOut gives the length needed for a second call.
  if (nnzOut) *nnzOut = 0;
  const CutPool *p = pool_of(m);
  if (!in_range(p, k)) return;
  if (stateOut) *stateOut = p->state[k];
  if (flagsOut) *flagsOut = p->flags[k];
  if (classOut) *classOut = p->cutClass[k];
  if (senseOut) *senseOut = p->sense[k];
  if (rhsOut) *rhsOut = p->rhs[k];
  const int b = row_begin(p, k), len = row_end(p, k) - b;
  if (nnzOut) *nnzOut = len;
  if (indicesOut && len > 0) std::memcpy(indicesOut, p->rows->index + b, sizeof(int) * len);
  if (valuesOut && len > 0) std::memcpy(valuesOut, p->rows->value + b, sizeof(double) * len);
}

// Hands out pointers into the pool's own rows instead of copies. They must not be kept across a
// call that can move or free the rows, such as adding, widening or trimming.
void pool_peek_cut(KXmodel m, int k, int *stateOut, char *senseOut, int *classOut, int *nnzOut,
                   const int **indexPtrOut, const double **valuePtrOut, double *rhsOut) {
  const CutPool *p = pool_of(m);
  if (!in_range(p, k)) {
    if (nnzOut) *nnzOut = 0;
    return;
  }
  const int b = row_begin(p, k);
  if (stateOut) *stateOut = p->state[k];
  if (senseOut) *senseOut = p->sense[k];
  if (classOut) *classOut = p->cutClass[k];
  if (nnzOut) *nnzOut = row_end(p, k) - b;
  if (indexPtrOut) *indexPtrOut = p->rows->index + b;
  if (valuePtrOut) *valuePtrOut = p->rows->value + b;
  if (rhsOut) *rhsOut = p->rhs[k];
}

// Results follow the order of list: for {7, 2}, out[0] belongs to cut 7. Positions with a bad
// index are not written, so the caller should preset them.
void pool_get_senses(KXmodel m, int n, const int *list, char *out) {
  const CutPool *p = pool_of(m);
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) out[i] = p->sense[list[i]];
}

void pool_get_rhs(KXmodel m, int n, const int *list, double *out) {
  const CutPool *p = pool_of(m);
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) out[i] = p->rhs[list[i]];
}

void pool_get_flags(KXmodel m, int n, const int *list, int *out) {
  const CutPool *p = pool_of(m);
  for (int i = 0; i < n; ++i)
    if (in_range(p, list[i])) out[i] = p->flags[list[i]];
}

double pool_get_bound_slack(KXmodel m, int k) {
  const CutPool *p = pool_of(m);
  // Same value a new cut starts with, so a bad index reads as a cut without a recorded slack.
  return in_range(p, k) ? p->boundSlack[k] : 1e30;
}

double pool_get_max_coef(KXmodel m, int k) {
  const CutPool *p = pool_of(m);
  return in_range(p, k) ? p->maxAbsCoef[k] : 1.0;
}
