#include "factor/containers.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "kavor.h"
#include "runtime/mem.h"

int la_dvec_resize(DenseVec *vec, int count) {
  if (!vec || count < 0) return KXERR_INTERNAL_ERROR;
  if (count != vec->count || (count > 0 && !vec->values)) {
    if (mem_realloc_doubles(&vec->values, static_cast<mem_count_t>(count), MEM_HERE) != 0) {
      la_dvec_free(vec);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  vec->count = count;
  return 0;
}

int la_dvec_free(DenseVec *vec) {
  if (!vec) return 0;
  mem_free(&vec->values);
  vec->count = 0;
  return 0;
}

int la_triple_clear(DenseVec *vec) {
  if (!vec) return 0;
  vec->count = 0;
  vec->values = nullptr;
  return 0;
}

int la_ivec_init(SparseVec *vec) {
  if (!vec) return 0;
  std::memset(vec, 0, sizeof(*vec));
  return 0;
}

int la_ivec_free(SparseVec *vec) {
  if (!vec) return 0;
  mem_free(&vec->indices);
  mem_free(&vec->values);
  return la_ivec_init(vec);
}

int la_ivec_resize(SparseVec *vec, int capacity) {
  if (!vec || capacity < 0) return KXERR_INTERNAL_ERROR;
  if (capacity != vec->capacity) {
    const mem_count_t n = static_cast<mem_count_t>(capacity);
    if (mem_realloc_doubles(&vec->values, n, MEM_HERE) != 0 ||
        mem_realloc_ints(&vec->indices, n, MEM_HERE) != 0) {
      la_ivec_free(vec);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  vec->capacity = capacity;
  return 0;
}

int la_spmat_init(SparseMat *mat) {
  if (!mat) return 0;
  std::memset(mat, 0, sizeof(*mat));
  return 0;
}

int la_spmat_free(SparseMat *mat) {
  if (!mat) return 0;
  mem_free(&mat->rows);
  mem_free(&mat->cols);
  mem_free(&mat->values);
  return la_spmat_init(mat);
}

int la_spmat_resize(SparseMat *mat, int capacity) {
  if (!mat || capacity < 0) return KXERR_INTERNAL_ERROR;
  if (capacity != mat->capacity) {
    const mem_count_t n = static_cast<mem_count_t>(capacity);
    int rc;
    if (mat->capacity > 0) {
      rc = mem_realloc_ints(&mat->rows, n, MEM_HERE);
      if (rc == 0) rc = mem_realloc_ints(&mat->cols, n, MEM_HERE);
      if (rc == 0) rc = mem_realloc_doubles(&mat->values, n, MEM_HERE);
    } else {
      mem_free(&mat->rows);
      mem_free(&mat->cols);
      mem_free(&mat->values);
      rc = mem_calloc_ints(&mat->rows, n, MEM_HERE);
      if (rc == 0) rc = mem_calloc_ints(&mat->cols, n, MEM_HERE);
      if (rc == 0) rc = mem_calloc_doubles(&mat->values, n, MEM_HERE);
    }
    if (rc != 0) {
      la_spmat_free(mat);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  mat->capacity = capacity;
  if (mat->count > capacity) mat->count = capacity;
  return 0;
}

int la_chol_init(CholFactor *f) {
  if (!f) return 0;
  std::memset(f, 0, sizeof(*f));
  f->denseStart = -1;
  return 0;
}

int la_chol_free(CholFactor *f) {
  if (!f) return 0;
  mem_free(&f->supernode);
  mem_free(&f->colStart);
  mem_free(&f->rowIndex);
  mem_free(&f->values);
  mem_free(&f->zeroPivot);
  mem_free(&f->perm);
  mem_free(&f->invPerm);
  mem_free(&f->work);
  mem_free(&f->linkWork);
  return la_chol_init(f);
}

namespace {

int fail_reset(CholFactor *f, int rc) {
  la_chol_free(f);
  return rc;
}

int resize_dense(CholFactor *f, int order, int size) {
  const long long n = order;
  long long elements;
  if (size == CHOL_DENSE_FULL)
    elements = n * n;
  else if (size == CHOL_DENSE_PACKED)
    elements = n * (n + 1) / 2;
  else
    return fail_reset(f, KXERR_INTERNAL_ERROR);
  if (elements > INT_MAX) return fail_reset(f, KXERR_NOT_ENOUGH_MEMORY);
  if (mem_realloc_doubles(&f->values, static_cast<mem_count_t>(elements), MEM_HERE) != 0)
    return fail_reset(f, KXERR_NOT_ENOUGH_MEMORY);
  // A dense factor has no pattern; dropping it keeps entryCapacity true for rowIndex
  // should the factor become sparse again.
  mem_free(&f->rowIndex);
  f->order = order;
  f->kind = size;
  f->entryCapacity = static_cast<int>(elements);
  return 0;
}

}  // namespace

int la_chol_resize(CholFactor *f, int withValues, int order, int size) {
  if (!f) return KXERR_INTERNAL_ERROR;
  if (order < 0 || order == INT_MAX) return fail_reset(f, KXERR_INTERNAL_ERROR);
  if (size < 0) return resize_dense(f, order, size);

  const mem_count_t n = static_cast<mem_count_t>(order);
  if (order != f->dimension || !f->colStart) {
    if (mem_realloc_ints(&f->colStart, n + 1, MEM_HERE) != 0 ||
        mem_realloc_ints(&f->supernode, n, MEM_HERE) != 0 ||
        mem_realloc_ints(&f->perm, n, MEM_HERE) != 0 ||
        mem_realloc_ints(&f->invPerm, n, MEM_HERE) != 0 ||
        mem_realloc_ints(&f->zeroPivot, n, MEM_HERE) != 0)
      return fail_reset(f, KXERR_NOT_ENOUGH_MEMORY);
    if (order > 0) std::memset(f->zeroPivot, 0, static_cast<std::size_t>(order) * sizeof(int));
    // The numeric work arrays belong to the old dimension.
    mem_free(&f->work);
    mem_free(&f->linkWork);
  }
  if (f->kind < 0) f->kind = 0;  // leaving a dense form

  if (size == 0) {
    mem_free(&f->rowIndex);
    mem_free(&f->values);
    f->entryCapacity = 0;
    f->kind = 0;
  } else {
    const mem_count_t s = static_cast<mem_count_t>(size);
    if (size != f->entryCapacity || !f->rowIndex) {
      if (mem_realloc_ints(&f->rowIndex, s, MEM_HERE) != 0)
        return fail_reset(f, KXERR_NOT_ENOUGH_MEMORY);
    }
    // Values that exist follow the pattern's size, so they never fall short of it.
    if (f->values ? size != f->entryCapacity : withValues != 0) {
      if (mem_realloc_doubles(&f->values, s, MEM_HERE) != 0)
        return fail_reset(f, KXERR_NOT_ENOUGH_MEMORY);
    }
    if (f->kind > size) f->kind = size;
    f->entryCapacity = size;
  }
  f->dimension = order;
  f->order = order;
  return 0;
}

int la_chol_transpose_pattern(CholFactor *f) {
  if (!f || f->kind < 0 || f->order < 0 || f->order > f->dimension) return KXERR_INTERNAL_ERROR;
  const int n = f->order;
  if (n == 0) return 0;
  if (!f->colStart) return KXERR_INTERNAL_ERROR;
  const int nnz = f->colStart[n];
  if (f->colStart[0] != 0 || nnz > f->entryCapacity || (nnz > 0 && !f->rowIndex))
    return KXERR_INTERNAL_ERROR;
  for (int j = 0; j < n; ++j)
    if (f->colStart[j + 1] < f->colStart[j]) return KXERR_INTERNAL_ERROR;
  for (int p = 0; p < nnz; ++p)
    if (f->rowIndex[p] < 0 || f->rowIndex[p] >= n) return KXERR_INTERNAL_ERROR;

  const bool withValues = f->values != nullptr;
  std::vector<int> start, rows;
  std::vector<double> vals;
  try {
    start.assign(static_cast<std::size_t>(n) + 1, 0);
    rows.resize(static_cast<std::size_t>(nnz));
    if (withValues) vals.resize(static_cast<std::size_t>(nnz));
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int p = 0; p < nnz; ++p) ++start[f->rowIndex[p] + 1];
  for (int i = 0; i < n; ++i) start[i + 1] += start[i];
  std::vector<int> &fill = start;  // used as fill pointers, shifted back below
  for (int j = 0; j < n; ++j) {
    for (int p = f->colStart[j]; p < f->colStart[j + 1]; ++p) {
      const int q = fill[f->rowIndex[p]]++;
      rows[q] = j;
      if (withValues) vals[q] = f->values[p];
    }
  }
  for (int i = n; i > 0; --i) fill[i] = fill[i - 1];
  fill[0] = 0;
  std::memcpy(f->colStart, start.data(), (static_cast<std::size_t>(n) + 1) * sizeof(int));
  if (nnz > 0) {
    std::memcpy(f->rowIndex, rows.data(), static_cast<std::size_t>(nnz) * sizeof(int));
    if (withValues) std::memcpy(f->values, vals.data(), static_cast<std::size_t>(nnz) * sizeof(double));
  }
  return 0;
}
