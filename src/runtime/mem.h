// Allocation helpers: every heap block the library owns is obtained, grown and
// released through these.  Each works through the address of the caller's pointer,
// stores the new block (or null) there and returns 0 or KXERR_NOT_ENOUGH_MEMORY (2001).
// A count of 0 leaves a null pointer; growing to 0 frees the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

typedef std::uint64_t mem_count_t;

int mem_calloc_chars(char **p, mem_count_t n, const char *file, int line);
int mem_malloc_chars(char **p, mem_count_t n, const char *file, int line);
int mem_realloc_chars(char **p, mem_count_t n, const char *file, int line);
int mem_calloc_strings(char ***p, mem_count_t n, const char *file, int line);
int mem_malloc_strings(char ***p, mem_count_t n, const char *file, int line);
int mem_realloc_strings(char ***p, mem_count_t n, const char *file, int line);
int mem_malloc_string_arrays(char ****p, mem_count_t n, const char *file, int line);
int mem_calloc_doubles(double **p, mem_count_t n, const char *file, int line);
int mem_malloc_doubles(double **p, mem_count_t n, const char *file, int line);
int mem_realloc_doubles(double **p, mem_count_t n, const char *file, int line);
int mem_malloc_double_arrays(double ***p, mem_count_t n, const char *file, int line);
int mem_realloc_double_arrays(double ***p, mem_count_t n, const char *file, int line);
int mem_malloc_double_matrices(double ****p, mem_count_t n, const char *file, int line);
int mem_calloc_ints(int **p, mem_count_t n, const char *file, int line);
int mem_malloc_ints(int **p, mem_count_t n, const char *file, int line);
int mem_realloc_ints(int **p, mem_count_t n, const char *file, int line);
int mem_malloc_int_arrays(int ***p, mem_count_t n, const char *file, int line);
int mem_realloc_int_arrays(int ***p, mem_count_t n, const char *file, int line);
int mem_malloc_int_matrices(int ****p, mem_count_t n, const char *file, int line);
int mem_calloc_words(void **p, mem_count_t n);
int mem_malloc_words(void **p, mem_count_t n);
int mem_realloc_words(void **p, mem_count_t n);

// Re-points an array of name pointers into one packed character buffer after that
// buffer has moved to newBase.  Entry 0 must point at the start of the old buffer.
int mem_rebase_strings(char ***p, char *newBase, mem_count_t oldCount, mem_count_t newCount);

void mem_free_block(void *block);

// Frees a block obtained through the helpers and clears the caller's pointer.
template <typename T> inline void mem_free(T **p) {
  if (p && *p) {
    mem_free_block(const_cast<void *>(static_cast<const void *>(*p)));
    *p = nullptr;
  }
}

// Replaces *p by a fresh zeroed block of n elements that holds the first `keep` of the
// old ones (at most n); the old block is freed only once the new one exists, so that a
// failure leaves *p and its contents as they were.  0 or KXERR_NOT_ENOUGH_MEMORY.
template <typename T> inline int mem_grow_aside(T **p, long long keep, long long n) {
  char *fresh = nullptr;
  const mem_count_t bytes = static_cast<mem_count_t>(n > 0 ? n : 0) * sizeof(T);
  if (const int rc = mem_calloc_chars(&fresh, bytes, __FILE__, __LINE__)) return rc;
  keep = keep < n ? keep : n;
  if (*p && keep > 0) std::memcpy(fresh, static_cast<const void *>(*p), static_cast<size_t>(keep) * sizeof(T));
  mem_free(p);
  *p = reinterpret_cast<T *>(fresh);
  return 0;
}

// Re-entrant tokenizer: skips delimiters, cuts the next token with a zero byte and
// stores where to continue.
char *util_strtok_r(char *s, const char *delim, char **save);

// The caller's place for the file and line arguments.
#define MEM_HERE __FILE__, __LINE__
