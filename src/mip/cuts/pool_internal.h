// Helpers shared by the files of the cut pool.
#pragma once

#include <cstdint>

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

// Reallocation of a byte array through the char allocator; the old array stays on
// failure.
template <typename T>
int realloc_bytes(T **p, int n) {
  static_assert(sizeof(T) == 1, "byte arrays only");
  char *raw = reinterpret_cast<char *>(*p);
  const int rc = mem_realloc_chars(&raw, n, MEM_HERE);
  if (rc == 0) *p = reinterpret_cast<T *>(raw);
  return rc;
}

// Per column counts sized for the model's columns and zeroed: 0 or 2001.
int zero_column_counts(KXmodel m, CutPool *p);

// Largest |a| of cut k over its stored entries.
double row_max_abs(const CutPool *p, int k);

}  // namespace cutpool
