// Zeroed arrays of the simplex solver, from the standard allocator.
#pragma once

#include <cstdlib>

// Sets *p to a zeroed array of n elements (one element when n < 1, so that every
// array of the work context exists); false when memory runs out.
template <typename T> bool spx_alloc(T **p, long long n) {
  const std::size_t count = n < 1 ? 1 : static_cast<std::size_t>(n);
  *p = static_cast<T *>(std::calloc(count, sizeof(T)));
  return *p != nullptr;
}

// Frees an array made by spx_alloc and clears the pointer.
template <typename T> void spx_release(T **p) {
  std::free(*p);
  *p = nullptr;
}
