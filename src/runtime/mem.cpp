/*
 * Allocates, re-sizes and frees typed arrays over the C heap, reporting failure by status code
 * with the pointer passed by address. The public functions differ in element type and size and
 * forward to three templates, which refuse byte counts that overflow. A request for 0 elements
 * succeeds and leaves a null pointer, so status, not the pointer, tells success. Two string
 * helpers follow: one moves a table of pointers to a new buffer, the other splits text into tokens
 * in place.
 */
#include "runtime/mem.h"

#include <cstdlib>
#include <cstring>

#include "kavor.h"

namespace {

// Byte size of n elements, or 0 on overflow (which then fails as out of memory).
inline bool byte_size(mem_count_t n, std::size_t elem, std::size_t *out) {
  // Dividing avoids the overflow being tested for. With 8-byte elements and a 64-bit size_t, n =
  // 2^61 is refused and 2^61 - 1 passes. *out is written only on success.
  if (n > SIZE_MAX / elem) return false;
  *out = static_cast<std::size_t>(n) * elem;
  return true;
}

template <typename T> int do_calloc(T **p, mem_count_t n, std::size_t elem) {
  *p = nullptr;
  if (n == 0) return 0;
  std::size_t bytes;
  if (!byte_size(n, elem, &bytes)) return KXERR_NOT_ENOUGH_MEMORY;
  *p = static_cast<T *>(std::calloc(static_cast<std::size_t>(n), elem));
  return *p ? 0 : KXERR_NOT_ENOUGH_MEMORY;
}

template <typename T> int do_malloc(T **p, mem_count_t n, std::size_t elem) {
  *p = nullptr;
  if (n == 0) return 0;
  std::size_t bytes;
  if (!byte_size(n, elem, &bytes)) return KXERR_NOT_ENOUGH_MEMORY;
  *p = static_cast<T *>(std::malloc(bytes));
  return *p ? 0 : KXERR_NOT_ENOUGH_MEMORY;
}

// A failed grow releases the old block, so the caller's pointer is empty after any
// nonzero status and nothing leaks.
template <typename T> int do_realloc(T **p, mem_count_t n, std::size_t elem) {
  // Re-sizing to 0 elements frees the block and counts as success.
  if (n == 0) {
    std::free(*p);
    *p = nullptr;
    return 0;
  }
  std::size_t bytes;
  if (!byte_size(n, elem, &bytes)) {
    std::free(*p);
    *p = nullptr;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Unlike calloc, neither path clears the added elements; the caller has to fill them.
  void *q = *p ? std::realloc(*p, bytes) : std::malloc(bytes);
  if (!q) {
    std::free(*p);
    *p = nullptr;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  *p = static_cast<T *>(q);
  return 0;
}

}  // namespace

// The const char * and int parameters accept the call site that MEM_HERE supplies; they are
// unnamed and have no effect here.
#define KX_MEM_FAMILY(kind, T, elem)                                                       \
  int mem_calloc_##kind(T **p, mem_count_t n, const char *, int) { return do_calloc(p, n, elem); } \
  int mem_malloc_##kind(T **p, mem_count_t n, const char *, int) { return do_malloc(p, n, elem); } \
  int mem_realloc_##kind(T **p, mem_count_t n, const char *, int) { return do_realloc(p, n, elem); }

KX_MEM_FAMILY(chars, char, 1)
KX_MEM_FAMILY(strings, char *, 8)
KX_MEM_FAMILY(doubles, double, 8)
KX_MEM_FAMILY(ints, int, 4)
#undef KX_MEM_FAMILY

int mem_malloc_string_arrays(char ****p, mem_count_t n, const char *, int) { return do_malloc(p, n, 8); }
int mem_malloc_double_arrays(double ***p, mem_count_t n, const char *, int) { return do_malloc(p, n, 8); }
int mem_realloc_double_arrays(double ***p, mem_count_t n, const char *, int) { return do_realloc(p, n, 8); }
int mem_malloc_double_matrices(double ****p, mem_count_t n, const char *, int) { return do_malloc(p, n, 8); }
int mem_malloc_int_arrays(int ***p, mem_count_t n, const char *, int) { return do_malloc(p, n, 8); }
int mem_realloc_int_arrays(int ***p, mem_count_t n, const char *, int) { return do_realloc(p, n, 8); }
int mem_malloc_int_matrices(int ****p, mem_count_t n, const char *, int) { return do_malloc(p, n, 8); }
int mem_calloc_words(void **p, mem_count_t n) { return do_calloc(p, n, 8); }
int mem_malloc_words(void **p, mem_count_t n) { return do_malloc(p, n, 8); }
int mem_realloc_words(void **p, mem_count_t n) { return do_realloc(p, n, 8); }

// A null block is allowed, as std::free ignores it.
void mem_free_block(void *block) { std::free(block); }

// Old entries 1000, 1004, 1010 with newBase 5000 become 5000, 5004, 5010. Slots from oldCount up
// to newCount are left unset, and so is the whole table when *p was null. If memory runs out the
// old table stays in place, unlike in do_realloc.
int mem_rebase_strings(char ***p, char *newBase, mem_count_t oldCount, mem_count_t newCount) {
  if (newCount == 0) {
    std::free(*p);
    *p = nullptr;
    return 0;
  }
  if (*p == nullptr) return do_malloc(p, newCount, sizeof(char *));
  char **fresh = nullptr;
  if (do_malloc(&fresh, newCount, sizeof(char *)) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  char **old = *p;
  fresh[0] = newBase;
  mem_count_t keep = oldCount < newCount ? oldCount : newCount;
  // Old entries are only subtracted from each other, never read through: the old
  // buffer may already be gone.  Offsets are taken as signed 32-bit numbers.
  const std::intptr_t base = reinterpret_cast<std::intptr_t>(old[0]);
  for (mem_count_t i = 1; i < keep; ++i) {
    std::int32_t off = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(old[i]) - base);
    fresh[i] = newBase + off;
  }
  std::free(old);
  *p = fresh;
  return 0;
}

// Writes terminators into the text and skips empty tokens: "a,,b" split at "," yields "a", then
// "b", then null. A null s continues from *save, which after the last token points at the final
// terminator, so the next call finds nothing.
char *util_strtok_r(char *s, const char *delim, char **save) {
  char *cur = s ? s : *save;
  if (cur == nullptr) return nullptr;
  cur += std::strspn(cur, delim);
  if (*cur == '\0') return nullptr;
  char *tok = cur;
  cur += std::strcspn(cur, delim);
  if (*cur != '\0') {
    *cur = '\0';
    *save = cur + 1;
  } else {
    *save = cur;
  }
  return tok;
}
