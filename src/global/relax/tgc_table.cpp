// The relaxation model's table of recorded cuts: entries are only appended and stay in
// creation order; the table grows from 100 entries by doubling.
#include <cstring>

#include "global/relax/tgc.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Keeps row[] and entries[] in step under one count: tgc_table_reserve has to make room first,
// tgc_table_append fills the next slot without growing, and tgc_mark_listed_pending rewrites the
// row states of entries already recorded.
constexpr int kFirstRoom = 100;

// Grows both arrays to cap entries, the new ones zeroed.
int grow(TangentCutTable *t, int cap) {
  // Both blocks are allocated before the table is touched, so a failed growth leaves it as it was.
  int *row = nullptr;
  char *raw = nullptr;
  if (mem_calloc_ints(&row, cap, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (mem_calloc_chars(&raw, sizeof(TangentCutEntry) * static_cast<size_t>(cap), MEM_HERE)) {
    mem_free(&row);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  TangentCutEntry *entries = reinterpret_cast<TangentCutEntry *>(raw);
  if (t->capacity > 0) {
    std::memcpy(row, t->row, sizeof(int) * static_cast<size_t>(t->capacity));
    // The copy is shallow: the coef pointers pass to the new array together with their ownership,
    // so the old array is released without freeing them one by one.
    std::memcpy(entries, t->entries, sizeof(TangentCutEntry) * static_cast<size_t>(t->capacity));
  }
  mem_free(&t->row);
  mem_free(&t->entries);
  t->row = row;
  t->entries = entries;
  t->capacity = cap;
  return 0;
}

}  // namespace

int tgc_table_reserve(TangentCutTable *t) {
  if (!t) return KXERR_ILLEGAL_NULL_POINTER;
  if (t->capacity == 0) {
    t->count = 0;
    return grow(t, kFirstRoom);
  }
  // Two free slots are enough: at capacity 100 a count of 98 returns here, while 99 doubles the
  // table to 200.
  if (t->capacity > t->count + 1) return 0;
  if (t->capacity > 0x3ffffff0) return KXERR_NOT_ENOUGH_MEMORY;
  return grow(t, 2 * t->capacity);
}

int tgc_table_append(TangentCutTable *t, int kind, int source, char sense, double rhs, int n,
                     const double *coef, int row) {
  if (!t || t->count >= t->capacity) return KXERR_INTERNAL_ERROR;
  TangentCutEntry &e = t->entries[t->count];
  mem_free(&e.coef);
  if (n > 0 && mem_malloc_doubles(&e.coef, n, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  if (n > 0) std::memcpy(e.coef, coef, sizeof(double) * static_cast<size_t>(n));
  e.kind = kind;
  e.source = source;
  e.sense = sense;
  e.rhs = rhs;
  e.nCoef = n;
  t->row[t->count] = row;
  ++t->count;
  return 0;
}

TangentCutTable *tgc_table_of(KXmodel atomic) {
  return atomic && atomic->pInstructList ? atomic->pInstructList->pTangentCuts : nullptr;
}

void tgc_mark_listed_pending(KXmodel atomic, const int *list, int count) {
  TangentCutTable *t = tgc_table_of(atomic);
  if (!t) return;
  // With count 4 and list {2, 7} the rows end as -1, -1, 0, -1: 7 is out of range and ignored. A
  // null list leaves them all at -1.
  for (int i = 0; i < t->count; ++i) t->row[i] = -1;
  for (int k = 0; list && k < count; ++k)
    if (list[k] >= 0 && list[k] < t->count) t->row[list[k]] = 0;
}
