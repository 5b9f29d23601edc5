// Records and arrays of the file-based LP method and the sparse-vector store, obtained
// through the allocation helpers.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/mem.h"

// Stores a zeroed block for one T in *p: 0 or 2001.  Released with mem_free.
template <typename T> inline int sprint_calloc_record(T **p) {
  return mem_calloc_chars(reinterpret_cast<char **>(p), sizeof(T), MEM_HERE);
}

// Grows the array *p from `used` kept entries to room for n (n >= used; new entries
// are zero): 0, or 2001 with *p unchanged, so that nothing it points to is lost.
template <typename T> inline int sprint_grow(T **p, mem_count_t used, mem_count_t n) {
  if (n > SIZE_MAX / sizeof(T)) return 2001;
  T *fresh = nullptr;
  if (mem_calloc_chars(reinterpret_cast<char **>(&fresh), sizeof(T) * n, MEM_HERE)) return 2001;
  if (*p && used > 0) std::memcpy(static_cast<void *>(fresh), static_cast<const void *>(*p), sizeof(T) * used);
  mem_free(p);
  *p = fresh;
  return 0;
}
