// Small utilities: extreme values of an int or double array named by type, the
// expansion of an environment-variable reference in a path, and an int written in a
// radix.  KXbreakPathName (the split of a path into directory and file name) is part
// of the public interface.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdio>
#include <memory>

// Longest path the path utilities accept; callers keep names in fields of this many
// characters and a terminating zero.
constexpr int UTIL_PATH_MAX = 255;

// Largest, smallest and largest absolute element of an array whose element type is
// "int" or "double".  An unknown type name or a count below 1 gives the start value
// (-1e50 for the two maxima, 1e50 for the minimum).  With skipZero set, elements equal
// to 0 are passed over.
double util_vector_max(const void *array, int count, const char *typeName);
double util_vector_min(const void *array, int count, const char *typeName);
double util_vector_max_abs(const void *array, int count, const char *typeName, int skipZero);

// Writes the path into out, or, when the path holds a '$' before its first separator
// ('\' or '/') and the variable named between them is set, the variable's value
// followed by the path from that separator on.  Returns 0; 2010 for a null argument;
// 2025 when the path is longer than UTIL_PATH_MAX characters or the result does not fit
// in outSize bytes (out is then empty).
int util_expand_env_path(const char *path, char *out, std::size_t outSize);

// Writes value in radix 2 to 32 (digits 0-9 then a-v) into out and returns out.  An
// unsupported radix gives an empty text.  out must hold 34 bytes for radix 2.
char *util_itoa(int value, char *out, int radix);

// std::fopen(name, mode).  On failure *rc is 2001 when the C library had no memory for
// the stream (errno ENOMEM) and 2002 otherwise.
std::FILE *util_fopen(const char *name, const char *mode, int *rc);

// A stream closed when its holder goes out of scope (release() hands it on).
struct UtilFileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using UtilFile = std::unique_ptr<std::FILE, UtilFileCloser>;

// a + b held at the int range: counters summed over many solves stop at INT_MAX (or
// INT_MIN) instead of wrapping.
inline int util_add_saturated(int a, long long b) {
  const long long v = static_cast<long long>(a) + b;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
