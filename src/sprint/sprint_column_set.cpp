// Column sets of the file-based LP method: growth, copies of columns, merging and
// sorting by MPS index, the forward membership scan and the basket heap.
#include "sprint/sprint_column_set.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kavor.h"
#include "mip/cuts/cut_util.h"
#include "runtime/mem.h"
#include "sprint/sprint_alloc.h"

namespace {

// The set's arrays, for code that treats them alike.
struct SetArrays {
  int *index = nullptr;
  char **name = nullptr;
  int *entries = nullptr;
  double *cost = nullptr;
  double **coef = nullptr;
  int **rows = nullptr;
  double *lower = nullptr;
  double *upper = nullptr;
  double *redCost = nullptr;
  int *heap = nullptr;
};

// Frees the ten arrays only. What name, coef and rows point to must already be freed or have
// passed to another set, because these arrays hold the pointers to it.
void free_arrays(SetArrays *a) {
  mem_free(&a->index);
  mem_free(&a->name);
  mem_free(&a->entries);
  mem_free(&a->cost);
  mem_free(&a->coef);
  mem_free(&a->rows);
  mem_free(&a->lower);
  mem_free(&a->upper);
  mem_free(&a->redCost);
  mem_free(&a->heap);
}

// Grows (or allocates) every array from `used` entries to n; the per-column pointers
// of new entries are null.  0 or 2001, with every array still holding its entries.
int resize_arrays(SetArrays *a, int used, int n) {
  // The chain stops at the first array that fails, so earlier ones may already have moved. The
  // caller must therefore take the pointers back from `a` after a failure too.
  if (sprint_grow(&a->index, used, n) || sprint_grow(&a->name, used, n) ||
      sprint_grow(&a->entries, used, n) || sprint_grow(&a->cost, used, n) ||
      sprint_grow(&a->coef, used, n) || sprint_grow(&a->rows, used, n) ||
      sprint_grow(&a->lower, used, n) || sprint_grow(&a->upper, used, n) ||
      sprint_grow(&a->redCost, used, n) || sprint_grow(&a->heap, used, n))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

// Copies pointers, not contents: both records then refer to the same arrays, and a resize through
// the copy leaves the set's own pointers stale until store_arrays.
SetArrays arrays_of(const SprintColumnSet *s) {
  SetArrays a;
  a.index = s->index;
  a.name = s->name;
  a.entries = s->entries;
  a.cost = s->cost;
  a.coef = s->coef;
  a.rows = s->rows;
  a.lower = s->lower;
  a.upper = s->upper;
  a.redCost = s->redCost;
  a.heap = s->heap;
  return a;
}

// Overwrites the set's pointers without freeing the old arrays and leaves count and capacity to
// the caller.
void store_arrays(SprintColumnSet *s, const SetArrays &a) {
  s->index = a.index;
  s->name = a.name;
  s->entries = a.entries;
  s->cost = a.cost;
  s->coef = a.coef;
  s->rows = a.rows;
  s->lower = a.lower;
  s->upper = a.upper;
  s->redCost = a.redCost;
  s->heap = a.heap;
}

// Owned copies of one column's name and entries.
struct ColumnCopy {
  char *name = nullptr;
  int *rows = nullptr;
  double *coef = nullptr;
  void release() {
    mem_free(&name);
    mem_free(&rows);
    mem_free(&coef);
  }
};

// A column without entries gets a name but null rows and coef. On failure nothing stays allocated
// in *out.
int copy_column(const char *name, int entries, const int *rows, const double *coef,
                ColumnCopy *out) {
  const std::size_t len = std::strlen(name);
  if (mem_malloc_chars(&out->name, len + 1, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(out->name, name, len + 1);
  if (entries > 0) {
    if (mem_malloc_ints(&out->rows, entries, MEM_HERE) ||
        mem_malloc_doubles(&out->coef, entries, MEM_HERE)) {
      out->release();
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    std::memcpy(out->rows, rows, sizeof(int) * entries);
    std::memcpy(out->coef, coef, sizeof(double) * entries);
  }
  return 0;
}

// p and q are heap positions; heap[] turns them into entry numbers, which index keys[]. Equal keys
// are not greater, so ties cause no swap when sifting up.
bool key_greater(const double *keys, const int *heap, int p, int q) {
  return keys[heap[p]] > keys[heap[q]];
}

}  // namespace

int sprint_set_create(SprintColumnSet **set) {
  *set = nullptr;
  SprintColumnSet *s = nullptr;
  if (sprint_calloc_record(&s)) return KXERR_NOT_ENOUGH_MEMORY;
  SetArrays a;
  if (resize_arrays(&a, 0, 2)) {
    free_arrays(&a);
    mem_free(&s);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The record takes ownership of the arrays only once all ten exist; until then the failure path
  // frees them separately.
  store_arrays(s, a);
  s->capacity = 2;
  *set = s;
  return 0;
}

void sprint_set_free(SprintColumnSet **set) {
  if (!set || !*set) return;
  SprintColumnSet *s = *set;
  // Only the first count entries own a name and entry arrays, and these must go before the arrays
  // that point to them.
  for (int k = 0; k < s->count; ++k) {
    mem_free(&s->name[k]);
    mem_free(&s->coef[k]);
    mem_free(&s->rows[k]);
  }
  SetArrays a = arrays_of(s);
  free_arrays(&a);
  mem_free(set);
}

int sprint_set_append(SprintColumnSet *s, int index, const char *name, int entries,
                      const int *rows, const double *coef, double cost, double lower,
                      double upper, double redCost) {
  if (s->count == s->capacity) {
    const int room = s->capacity > 0 ? 2 * s->capacity : 2;
    SetArrays a = arrays_of(s);
    const int rc = resize_arrays(&a, s->count, room);
    // Stored before rc is tested, since arrays that did grow may have moved. The capacity rises
    // only when all have grown, so after a failure the old value still holds for each array.
    store_arrays(s, a);
    if (rc) return rc;
    s->capacity = room;
  }
  // The copies are complete before count changes, so running out of memory here adds no
  // half-filled column.
  ColumnCopy c;
  if (copy_column(name, entries, rows, coef, &c)) return KXERR_NOT_ENOUGH_MEMORY;
  const int k = s->count++;
  s->index[k] = index;
  s->name[k] = c.name;
  s->entries[k] = entries;
  s->cost[k] = cost;
  s->coef[k] = c.coef;
  s->rows[k] = c.rows;
  s->lower[k] = lower;
  s->upper[k] = upper;
  s->redCost[k] = redCost;
  return 0;
}

int sprint_set_replace(SprintColumnSet *s, int k, int index, const char *name, int entries,
                       const int *rows, const double *coef, double cost, double lower,
                       double upper) {
  // The new copies are made before the old data is freed, which keeps entry k intact when memory
  // runs out. k must be below count.
  ColumnCopy c;
  if (copy_column(name, entries, rows, coef, &c)) return KXERR_NOT_ENOUGH_MEMORY;
  mem_free(&s->name[k]);
  mem_free(&s->coef[k]);
  mem_free(&s->rows[k]);
  s->index[k] = index;
  s->name[k] = c.name;
  s->entries[k] = entries;
  s->cost[k] = cost;
  s->coef[k] = c.coef;
  s->rows[k] = c.rows;
  s->lower[k] = lower;
  s->upper[k] = upper;
  return 0;
}

int sprint_merge_sets(SprintColumnSet *dest, const SprintColumnSet *src) {
  const int nd = dest->count, ns = src->count, n = nd + ns;
  if (ns == 0) return 0;
  // Copies of the source's columns first, so that a failure leaves dest as it was.
  std::vector<ColumnCopy> copies;
  try {
    copies.resize(ns);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  SetArrays a;
  int rc = resize_arrays(&a, 0, n);
  for (int k = 0; !rc && k < ns; ++k)
    rc = copy_column(src->name[k], src->entries[k], src->rows[k], src->coef[k], &copies[k]);
  if (rc) {
    // Copies that were never filled hold null pointers, so all of them can be released alike.
    for (ColumnCopy &c : copies) c.release();
    free_arrays(&a);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int i = 0, j = 0;
  for (int k = 0; k < n; ++k) {
    // Both sets must be ascending. With dest {2, 7} and src {4, 9} the picks are 2, 4, 7, 9; once
    // one set is used up, the rest comes from the other.
    const bool fromDest = j >= ns || (i < nd && dest->index[i] < src->index[j]);
    if (fromDest) {
      a.index[k] = dest->index[i];
      // Dest's columns move by pointer, without a new copy, so nothing after this loop may fail or
      // free them.
      a.name[k] = dest->name[i];
      a.entries[k] = dest->entries[i];
      a.cost[k] = dest->cost[i];
      a.coef[k] = dest->coef[i];
      a.rows[k] = dest->rows[i];
      a.lower[k] = dest->lower[i];
      a.upper[k] = dest->upper[i];
      a.redCost[k] = dest->redCost[i];
      // Heap values travel as plain numbers and are not adjusted to the new positions, so a heap
      // order does not survive the merge.
      a.heap[k] = dest->heap[i];
      ++i;
    } else {
      a.index[k] = src->index[j];
      a.name[k] = copies[j].name;
      a.entries[k] = src->entries[j];
      a.cost[k] = src->cost[j];
      a.coef[k] = copies[j].coef;
      a.rows[k] = copies[j].rows;
      a.lower[k] = src->lower[j];
      a.upper[k] = src->upper[j];
      a.redCost[k] = src->redCost[j];
      a.heap[k] = src->heap[j];
      ++j;
    }
  }
  // Only the old arrays go: the names and entries they pointed to now belong to the merged ones.
  SetArrays old = arrays_of(dest);
  free_arrays(&old);
  store_arrays(dest, a);
  dest->count = dest->capacity = n;
  return 0;
}

int sprint_sort_set(SprintColumnSet *s) {
  const int n = s->count;
  if (n < 2) return 0;
  try {
    std::vector<int> perm(n);
    std::vector<double> key(n);
    for (int k = 0; k < n; ++k) {
      perm[k] = k;
      // A double holds any int exactly, so the conversion cannot make two different indices equal.
      key[k] = s->index[k];
    }
    // perm[k] becomes the old position of the entry that belongs at k: indices {9, 4, 7} give perm
    // {1, 2, 0}.
    cut_heapsort_by_key(n, n, perm.data(), key.data());
    auto permute = [&](auto *array) {
      using T = std::remove_pointer_t<decltype(array)>;
      // Works from a copy, because writing in place would overwrite entries still to be read.
      // Names and entry arrays move as pointers and keep their owner.
      std::vector<T> old(array, array + n);
      for (int k = 0; k < n; ++k) array[k] = old[perm[k]];
    };
    permute(s->index);
    permute(s->name);
    permute(s->entries);
    permute(s->cost);
    permute(s->coef);
    permute(s->rows);
    permute(s->lower);
    permute(s->upper);
    permute(s->redCost);
    permute(s->heap);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// The cursor never moves back, so a caller starts it at 0 and asks for columns in ascending order.
// With idx {3, 8}, asking for 5 returns 0 and leaves the cursor at 1, where 8 is then found.
int sprint_is_present(const int *idx, int len, int column, int *cursor) {
  while (*cursor < len && idx[*cursor] < column) ++*cursor;
  return *cursor < len && idx[*cursor] == column;
}

// The caller must already have written the new entry number to heap[count - 1], and the positions
// before it must form a heap.
void sprint_heap_push(int count, int *heap, const double *keys) {
  int p = count - 1;
  while (p > 0) {
    // Positions 3 and 4 both give parent 1, and positions 1 and 2 give 0.
    const int parent = (p + 1) / 2 - 1;
    if (!key_greater(keys, heap, p, parent)) break;
    std::swap(heap[p], heap[parent]);
    p = parent;
  }
}

void sprint_heap_replace_top(int count, int *heap, double *keys, double newKey) {
  // A newKey that is equal, larger or NaN changes nothing. Since the key can only fall, sifting
  // down is enough to restore the heap.
  if (count < 1 || !(keys[heap[0]] > newKey)) return;
  keys[heap[0]] = newKey;
  int p = 0;
  for (;;) {
    const int left = 2 * p + 1, right = left + 1;
    int child;
    if (right < count) {
      const double k = keys[heap[p]];
      if (k >= keys[heap[left]] && k >= keys[heap[right]]) break;
      // The larger child must rise, as it becomes the parent of the other. With keys {9, 5, 7},
      // heap {0, 1, 2} and newKey 6, entry 2 rises and the heap ends as {2, 1, 0}.
      child = keys[heap[left]] > keys[heap[right]] ? left : right;
    } else if (left < count) {
      // A lone left child is the last position of the heap, so after this swap the next round
      // finds no child and ends.
      if (!key_greater(keys, heap, left, p)) break;
      child = left;
    } else {
      break;
    }
    std::swap(heap[p], heap[child]);
    p = child;
  }
}
