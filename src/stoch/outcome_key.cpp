// Outcome-vector keys: the values of a chance constraint's stochastic elements in one
// scenario, ordered by count and then value by value with a tolerance of one machine
// epsilon.
#include "stoch/outcome_key.h"

#include <cstdlib>
#include <cstring>

#include "stoch/stoc_events.h"
#include "stoch/stoc_mem.h"

namespace {

// Provides the callbacks through which a container orders, copies and frees outcome vectors it
// sees only as void pointers. Both copying callbacks make a deep copy, so a key and its values
// array have one owner and the release callback frees both. The raw block pair works on plain
// malloc and free and knows nothing of keys.
constexpr double kKeyTol = 2.220446049250313e-16;

OutcomeKey *copy_key(const OutcomeKey *src) {
  if (!src) return nullptr;
  OutcomeKey *k = nullptr;
  if (sp_calloc(&k, 1)) return nullptr;
  k->count = src->count;
  k->aux = src->aux;
  k->node = src->node;
  k->weight = src->weight;
  if (src->count > 0 && src->values) {
    // A failed values allocation frees the half-built key, so the caller gets either a complete
    // copy or null.
    if (sp_calloc(&k->values, src->count)) {
      mem_free(&k);
      return nullptr;
    }
    std::memcpy(k->values, src->values, sizeof(double) * static_cast<size_t>(src->count));
  }
  return k;
}

}  // namespace

int sp_outcome_key_cmp(const void *a, const void *b) {
  const OutcomeKey *x = static_cast<const OutcomeKey *>(a), *y = static_cast<const OutcomeKey *>(b);
  if (x->count != y->count) return x->count < y->count ? -1 : 1;
  for (int k = 0; k < x->count; ++k) {
    // The tolerance is absolute: 1.0 and the next double above it compare equal, while from
    // magnitude 4 up it is too small to matter.
    if (x->values[k] < y->values[k] - kKeyTol) return -1;
    if (x->values[k] > y->values[k] + kKeyTol) return 1;
  }
  return 0;
}

void *sp_outcome_key_copy(const void *item) { return copy_key(static_cast<const OutcomeKey *>(item)); }

void *sp_outcome_key_dup(void *, const void *item) { return copy_key(static_cast<const OutcomeKey *>(item)); }

const void *sp_outcome_key_id(const void *item) { return item; }

void sp_outcome_key_release(void *item) {
  OutcomeKey *k = static_cast<OutcomeKey *>(item);
  if (!k) return;
  mem_free(&k->values);
  mem_free(&k);
}

void *sp_outcome_key_alloc(std::size_t bytes) { return std::malloc(bytes); }

void sp_outcome_key_free(void *block) { std::free(block); }
