// The presolve record: stack initialisation, growth, trimming and release.
#include "presolve/presolve_record.h"

#include <cstring>

#include "runtime/mem.h"

namespace {

void free_owned(PresolveRecord *r) {
  mem_free(&r->realStack);
  mem_free(&r->intStack);
  mem_free(&r->slackValues);
  mem_free(&r->nlFullPoint);
  mem_free(&r->nlRowMap);
  mem_free(&r->slackBasis);
}

// Moves a stack into a block of c entries.  The library's grow helper frees the old
// block when it fails, so the new block is allocated beside the old one: on failure
// the stack stays as it was.
template <typename T> bool resize_keep(T **stack, int used, long long c) {
  char *raw = nullptr;
  if (mem_malloc_chars(&raw, static_cast<mem_count_t>(c) * sizeof(T), MEM_HERE) != 0)
    return false;
  T *grown = reinterpret_cast<T *>(raw);
  if (*stack && used > 0) std::memcpy(grown, *stack, static_cast<std::size_t>(used) * sizeof(T));
  mem_free(stack);
  *stack = grown;
  return true;
}

// A push that would fill the stack exactly already grows it, by half plus the request.
template <typename T> T *push(T **stack, int *capacity, int *top, int n) {
  if (n < 0) return nullptr;
  const long long need = static_cast<long long>(*top) + n;
  if (*capacity > need) {
    *top = static_cast<int>(need);
    return *stack + (need - n);
  }
  const long long c = (3LL * *capacity + 2) / 2 + n;
  if (c > 0x7fffffffLL || !resize_keep(stack, *top, c)) return nullptr;
  *capacity = static_cast<int>(c);
  *top = static_cast<int>(need);
  return *stack + (need - n);
}

}  // namespace

int pre_record_init(PresolveRecord *r, int n) {
  if (!r) return 0;
  if (n > 0) {
    const bool ok = mem_calloc_doubles(&r->realStack, n, MEM_HERE) == 0 &&
                    mem_calloc_ints(&r->intStack, n, MEM_HERE) == 0;
    if (!ok) {
      free_owned(r);
      std::memset(r, 0, sizeof *r);
      return 0;
    }
  }
  r->intCapacity = r->realCapacity = n > 0 ? n : 0;
  r->intTop = r->realTop = 0;
  r->slackValues = nullptr;
  r->slackBasis = nullptr;
  r->slackCount = 0;
  r->nlFullPoint = nullptr;
  r->nReducedRows = 0;
  r->nlRowMap = nullptr;
  r->nlColMap = nullptr;
  r->nlHessArg1 = r->nlHessArg2 = nullptr;
  return 1;
}

int *pre_stack_push_ints(PresolveRecord *r, int n) {
  if (!r) return nullptr;
  return push(&r->intStack, &r->intCapacity, &r->intTop, n);
}

double *pre_stack_push_reals(PresolveRecord *r, int n) {
  if (!r) return nullptr;
  return push(&r->realStack, &r->realCapacity, &r->realTop, n);
}

int pre_stack_trim_ints(PresolveRecord *r, int n) {
  if (!r || n <= r->intTop) return 1;
  if (!resize_keep(&r->intStack, r->intTop, n)) return 0;
  r->intCapacity = n;
  return 1;
}

int pre_stack_trim_reals(PresolveRecord *r, int n) {
  if (!r || n <= r->realTop) return 1;
  if (!resize_keep(&r->realStack, r->realTop, n)) return 0;
  r->realCapacity = n;
  return 1;
}

void pre_record_free(PresolveRecord *r) {
  if (!r) return;
  free_owned(r);
  std::memset(r, 0, sizeof *r);
}
