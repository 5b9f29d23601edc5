// Search of an int key in an index array (a row or column segment of the LU file),
// eight entries per step with SSE2 compares where the target has them.  Both return
// exactly what the plain loop in their direction returns: the last (lu_find_last) or
// first (lu_find_first) position holding the key, -1 when none does.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
// Bit v of the result is set when a[v] == key, for v in 0 .. 7.
inline int lu_match8(const int *a, __m128i key) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 4));
  const int mlo = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lo, key)));
  const int mhi = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(hi, key)));
  return mlo | mhi << 4;
}
#endif

inline int lu_find_last(const int *a, int n, int key) {
  int q = n;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi32(key);
  while (q >= 8) {
    q -= 8;
    const int mask = lu_match8(a + q, k);
    if (mask) return q + 31 - __builtin_clz(static_cast<unsigned>(mask));
  }
#endif
  while (q > 0)
    if (a[--q] == key) return q;
  return -1;
}

inline int lu_find_first(const int *a, int n, int key) {
  int q = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi32(key);
  for (; q + 8 <= n; q += 8) {
    const int mask = lu_match8(a + q, k);
    if (mask) return q + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; q < n; ++q)
    if (a[q] == key) return q;
  return -1;
}
