/*
 * Builds, re-sizes and rearranges matrices whose vectors lie back to back in shared index and
 * value arrays. The start array ties the code together: begin[count] is the number of entries in
 * use, and growing, compacting and transposing rewrite it in step with the entries. create picks
 * the sparse or dense layout from the sign of nzCapacity; the re-sizing and rearranging operations
 * work on sparse matrices and report failure for dense ones. Arrays are re-sized through a fresh
 * block, so a failed allocation still leaves a usable matrix.
 */
#include "runtime/lmatrix.h"

#include <climits>
#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"

namespace {

// A dense matrix has a negative nzCapacity and a null begin, so it is turned away here before
// begin or index is touched.
bool is_sparse(const LMatrix *m) { return m && m->nzCapacity >= 0 && m->begin; }

// With count 0 there are no entries in use, whatever the capacity, and begin is not read.
int used_entries(const LMatrix *m) { return m->count > 0 ? m->begin[m->count] : 0; }

// Allocates a zeroed block of n elements and copies the first keep elements of *old
// into it; only on success is the old block released and replaced, so a failure
// leaves the caller's array as it was.
template <typename T>
int resize_keeping(T **old, mem_count_t n, mem_count_t keep,
                   int (*alloc)(T **, mem_count_t, const char *, int)) {
  T *fresh = nullptr;
  if (alloc(&fresh, n, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (*old && keep > 0) std::memcpy(fresh, *old, static_cast<std::size_t>(keep) * sizeof(T));
  mem_free(old);
  *old = fresh;
  return 0;
}

int resize_ints(int **p, mem_count_t n, mem_count_t keep) {
  return resize_keeping<int>(p, n, keep, mem_calloc_ints);
}
int resize_doubles(double **p, mem_count_t n, mem_count_t keep) {
  return resize_keeping<double>(p, n, keep, mem_calloc_doubles);
}

// Re-sizes index and value to hold nz entries (nz + 1 slots, as creation does),
// keeping the entries in use.  Returns 1, or 0 after a failure (see the header).
int resize_entries(LMatrix *m, int nz, bool wantValues) {
  const mem_count_t slots = static_cast<mem_count_t>(nz) + 1;
  const int inUse = used_entries(m);
  const mem_count_t keepIdx = static_cast<mem_count_t>(inUse < nz ? inUse : nz);
  if (resize_ints(&m->index, slots, keepIdx) != 0) return 0;
  if (wantValues || m->value) {
    if (resize_doubles(&m->value, slots, m->value ? keepIdx : 0) != 0) {
      // The index array already has its new size here. After a failed shrink nzCapacity must fall
      // to nz, because index has no room for more; after a failed growth the old, smaller figure
      // still fits both arrays.
      if (nz < m->nzCapacity) m->nzCapacity = nz;
      return 0;
    }
  }
  m->nzCapacity = nz;
  return 1;
}

LMatrix *create(int count, int capacity, int nzCapacity, bool withValues) {
  if (count < 0 || capacity < 0 || count > capacity || nzCapacity < LMAT_DENSE_PACKED) return nullptr;
  if (nzCapacity < 0 && !withValues) return nullptr;  // a dense form is its values
  LMatrix *m = nullptr;
  // The record comes zeroed, so array pointers not yet filled are null and util_lmat_free can
  // clean up after a failure at any step below.
  if (mem_calloc_words(reinterpret_cast<void **>(&m), (sizeof(LMatrix) + 7) / 8) != 0) return nullptr;
  m->count = count;
  m->capacity = capacity;
  m->nzCapacity = nzCapacity;
  int rc = 0;
  if (nzCapacity >= 0) {
    rc = mem_calloc_ints(&m->begin, static_cast<mem_count_t>(capacity) + 1, MEM_HERE);
    if (rc == 0) rc = mem_calloc_ints(&m->index, static_cast<mem_count_t>(nzCapacity) + 1, MEM_HERE);
    if (rc == 0 && withValues)
      rc = mem_calloc_doubles(&m->value, static_cast<mem_count_t>(nzCapacity) + 1, MEM_HERE);
  } else {
    const mem_count_t n = static_cast<mem_count_t>(count);
    // For order 3 the full form takes 3*3 + 1 = 10 doubles and the packed form 3*4 = 12.
    const mem_count_t size = nzCapacity == LMAT_DENSE_FULL ? n * n + 1 : n * (n + 1);
    rc = mem_calloc_doubles(&m->value, size, MEM_HERE);
  }
  if (rc != 0) util_lmat_free(&m);
  return m;
}

}  // namespace

LMatrix *util_lmat_create(int count, int capacity, int nzCapacity) {
  return create(count, capacity, nzCapacity, true);
}

LMatrix *util_lmat_create_pattern(int count, int capacity, int nzCapacity) {
  return create(count, capacity, nzCapacity, false);
}

void util_lmat_free(LMatrix **pm) {
  if (!pm || !*pm) return;
  LMatrix *m = *pm;
  mem_free(&m->begin);
  mem_free(&m->index);
  mem_free(&m->value);
  mem_free(pm);
}

int util_lmat_grow_vectors(LMatrix *m, int n) {
  if (!is_sparse(m) || n < m->count) return 0;
  const int end = used_entries(m);
  if (resize_ints(&m->begin, static_cast<mem_count_t>(n) + 1,
                  static_cast<mem_count_t>(m->count) + 1) != 0)
    return 0;
  // Slots past the copied part are zero; left so, begin would decrease after the last vector in
  // use.
  for (int j = m->count + 1; j <= n; ++j) m->begin[j] = end;
  m->capacity = n;
  return 1;
}

int util_lmat_grow_nonzeros(LMatrix *m, int nz) {
  if (!is_sparse(m) || nz < used_entries(m)) return 0;
  return resize_entries(m, nz, true);
}

// Lowering count cuts off the last vectors but leaves their entries in the arrays. Raising it
// again overwrites their starts, so they come back empty.
int util_lmat_set_count(LMatrix *m, int n) {
  if (!is_sparse(m) || n < 0 || n > m->capacity) return 0;
  const int end = used_entries(m);
  for (int j = m->count + 1; j <= n; ++j) m->begin[j] = end;
  m->count = n;
  return 1;
}

// With begin {0, 2, 3} and extra {1, 2}, total is 3. Vector 1 goes first: it now ends at 6, slots
// 4 and 5 are cleared and its entry moves from 2 to 3. Vector 0 then ends at 3 with slot 2
// cleared, giving begin {0, 3, 6}.
int util_lmat_make_room(LMatrix *m, const int *extra) {
  if (!is_sparse(m)) return 0;
  if (m->count < 1 || !extra) return 1;
  long long total = 0;
  for (int j = 0; j < m->count; ++j)
    if (extra[j] > 0) total += extra[j];
  if (total == 0) return 1;
  // Summed in long long so that the result can be tested against the int range before it is
  // narrowed.
  const long long need = static_cast<long long>(m->begin[m->count]) + total;
  if (need > INT_MAX - 1) return 0;
  if (need > m->nzCapacity && !resize_entries(m, static_cast<int>(need), false)) return 0;

  // From the back: vector j ends where vector j+1 now begins, so nothing is
  // overwritten before it has moved.
  int *idx = m->index;
  double *val = m->value;
  int shift = static_cast<int>(total);
  for (int j = m->count - 1; j >= 0; --j) {
    const int add = extra[j] > 0 ? extra[j] : 0;
    const int oldStart = m->begin[j];
    const int oldEnd = m->begin[j + 1];
    const int newEnd = oldEnd + shift;  // end of the grown vector j
    for (int q = newEnd - 1; q >= newEnd - add; --q) {
      idx[q] = 0;
      if (val) val[q] = 0.0;
    }
    shift -= add;
    // At shift 0 no earlier vector gains room, so the entries from here down already lie in place.
    if (shift > 0) {
      for (int p = oldEnd - 1; p >= oldStart; --p) {
        idx[p + shift] = idx[p];
        if (val) val[p + shift] = val[p];
      }
    }
    m->begin[j + 1] = newEnd;
  }
  return 1;
}

int util_lmat_compact(LMatrix *m) {
  if (!is_sparse(m) || !m->value) return KXERR_INTERNAL_ERROR;
  int kept = 0;
  // start remembers the old end of the previous vector, because begin[j + 1] is overwritten with
  // the new one. Values 5, 0 | 0, 7 with begin {0, 2, 4} become 5 | 7 with begin {0, 1, 2}.
  int start = 0;
  for (int j = 0; j < m->count; ++j) {
    const int end = m->begin[j + 1];
    for (int p = start; p < end; ++p) {
      if (m->value[p] != 0.0 || m->value[p] != m->value[p]) {  // NaN entries stay
        m->index[kept] = m->index[p];
        m->value[kept] = m->value[p];
        ++kept;
      }
    }
    start = end;
    m->begin[j + 1] = kept;
  }
  // Shrinking is only an economy: when the smaller copy cannot be made the larger
  // arrays stay in place and keep describing the matrix.
  resize_entries(m, kept, false);
  return 0;
}

// A counting sort by index: count the entries of each target vector, turn the counts into starts,
// then place a's entries in source order. a and b must differ because b's start array is cleared
// while a is still being read.
int util_lmat_transpose(const LMatrix *a, LMatrix *b) {
  if (!is_sparse(a) || !is_sparse(b) || a == b || b->count < 0 || b->count > b->capacity)
    return KXERR_INTERNAL_ERROR;
  const int n = a->count;
  const int m = b->count;
  const int total = used_entries(a);
  if (b->nzCapacity < total) return KXERR_INTERNAL_ERROR;

  int *bb = b->begin;
  std::memset(bb, 0, (static_cast<std::size_t>(m) + 1) * sizeof(int));
  for (int p = 0; p < total; ++p) {
    int i = a->index[p];
    // A stored -4 stands for entry 3. The mark itself is not carried over to b, whose indices are
    // plain source vector numbers.
    if (i < 0) i = -(i + 1);
    if (i >= m) {
      std::memset(bb, 0, (static_cast<std::size_t>(m) + 1) * sizeof(int));
      return KXERR_INTERNAL_ERROR;
    }
    ++bb[i + 1];
  }
  // bb[i + 1] held the count of vector i; the running sum makes it the end of i and thus the start
  // of i + 1. Counts 2, 0, 1 give bb {0, 2, 2, 3}.
  for (int i = 1; i < m; ++i) bb[i + 1] += bb[i];

  const bool values = a->value && b->value;
  for (int j = 0; j < n; ++j) {
    for (int p = a->begin[j]; p < a->begin[j + 1]; ++p) {
      int i = a->index[p];
      if (i < 0) i = -(i + 1);
      const int q = bb[i]++;
      b->index[q] = j;
      if (values) b->value[q] = a->value[p];
    }
  }
  // Filling advanced bb[i] from the start of vector i to its end. Moving the entries up one slot
  // restores the starts; it runs downwards so that no end is overwritten before it is copied.
  for (int i = m - 1; i >= 0; --i) bb[i + 1] = bb[i];
  bb[0] = 0;
  return 0;
}
