// Number texts that read back as the same double.
#pragma once

#include <cstddef>

// Room for the longest text util_format_exact writes, with its terminating zero.
constexpr std::size_t UTIL_EXACT_TEXT = 32;

// Writes the shortest "%.*g" text (1 to 17 significant digits) that strtod reads back
// as exactly `value`, into buffer (at least UTIL_EXACT_TEXT bytes); returns buffer.
// Infinities and NaN come out as printf writes them.
char *util_format_exact(double value, char *buffer);
