/*
 * Finds the shortest exact text by raising the precision and reading each try back: 0.5 stops at
 * one digit, 0.125 at three.
 */
#include "runtime/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

char *util_format_exact(double value, char *buffer) {
  // NaN equals nothing, itself included, so the read-back test below could not recognise it.
  if (!std::isfinite(value)) {
    std::snprintf(buffer, UTIL_EXACT_TEXT, "%g", value);
    return buffer;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, UTIL_EXACT_TEXT, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) return buffer;
  }
  return buffer;  // 17 significant digits always read back exactly
}
