// Helpers shared by the files of the cut pool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mip/cut_pool.h"
#include "model/model.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"

namespace cutpool {

inline CutPool *pool_of(KXmodel m) { return m ? m->pCutPool : nullptr; }

inline bool in_range(const CutPool *p, int k) { return p && k >= 0 && k < p->count; }

// Entries stored for the cuts (the end of the last cut's row).
inline int used_nonzeros(const CutPool *p) {
  return p && p->rows && p->rows->begin ? p->rows->begin[p->rows->count] : 0;
}

inline int row_begin(const CutPool *p, int k) { return p->rows->begin[k]; }
inline int row_end(const CutPool *p, int k) { return p->rows->begin[k + 1]; }

// Zero tolerance of the model's MIP option block.
double zero_tol(KXmodel m);

// Resizes a per-cut array from `had` to `want` entries (want > 0), keeping the first
// min(had, want).  When the new block cannot be allocated the old one stays in place
// and 2001 is returned, so that every array of the pool keeps at least the entries of
// its recorded capacity whichever allocation fails.
template <typename T>
int resize_kept(T **p, int had, int want) {
  char *fresh = nullptr;
  if (mem_malloc_chars(&fresh, static_cast<mem_count_t>(want) * sizeof(T), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (*p && had > 0) std::memcpy(fresh, *p, sizeof(T) * static_cast<size_t>(std::min(had, want)));
  mem_free(p);
  *p = reinterpret_cast<T *>(fresh);
  return 0;
}

// Per column counts sized for the model's columns and zeroed: 0 or 2001.
int zero_column_counts(KXmodel m, CutPool *p);

// Largest |a| of cut k over its stored entries.
double row_max_abs(const CutPool *p, int k);

}  // namespace cutpool
