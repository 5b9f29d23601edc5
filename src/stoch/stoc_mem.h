// Typed allocation of the stochastic records' arrays through the library's allocation
// helpers.  sp_grow keeps the old block when the new one cannot be had, so a failed
// grow leaves a record as it was.
#pragma once

#include <cstring>

#include "kavor.h"
#include "runtime/mem.h"

// n zeroed entries of T into *p (which must be null or is overwritten).  0 or 2001.
template <typename T>
int sp_calloc(T **p, long long n) {
  *p = nullptr;
  if (n <= 0) return 0;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(T) * static_cast<mem_count_t>(n), MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  *p = reinterpret_cast<T *>(raw);
  return 0;
}

// Resizes *p from oldCount to newCount entries, zeroing what is new and keeping the
// first min(oldCount, newCount) entries.  On failure *p is untouched.  0 or 2001.
template <typename T>
int sp_grow(T **p, long long oldCount, long long newCount) {
  if (newCount <= 0) {
    mem_free(p);
    return 0;
  }
  T *fresh = nullptr;
  if (sp_calloc(&fresh, newCount)) return KXERR_NOT_ENOUGH_MEMORY;
  const long long keep = oldCount < newCount ? oldCount : newCount;
  if (*p && keep > 0)
    std::memcpy(static_cast<void *>(fresh), static_cast<const void *>(*p),
                sizeof(T) * static_cast<size_t>(keep));
  mem_free(p);
  *p = fresh;
  return 0;
}
