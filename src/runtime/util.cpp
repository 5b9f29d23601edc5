/*
 * Scans numeric arrays for extremes, splits and expands paths, and wraps integer formatting and
 * file opening. The three scans share one pattern: the type name is resolved once, then each
 * element is read as a double, so the loops need no version per type. The path functions measure
 * their input against UTIL_PATH_MAX before copying, and build their results through one helper
 * that adds the terminating zero. Nothing is kept between calls, and results go to buffers the
 * caller owns.
 */
#include "runtime/util.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kavor.h"

namespace {

enum ElementType { kUnknown, kInt, kDouble };

ElementType element_type(const char *name) {
  if (!name) return kUnknown;
  if (std::strcmp(name, "int") == 0) return kInt;
  if (std::strcmp(name, "double") == 0) return kDouble;
  return kUnknown;
}

// Anything but kInt is read as double, so callers must turn kUnknown away first.
double element(const void *array, ElementType type, int i) {
  if (type == kInt) return static_cast<const int *>(array)[i];
  return static_cast<const double *>(array)[i];
}

// Works on A to Z alone, whatever the locale, so the bytes of multi-byte characters stay as they
// are.
void lower_ascii(char *s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

// Writes n + 1 bytes to dst; src needs no terminator, which allows pieces to be cut from the
// middle of a path.
void copy_text(char *dst, const char *src, std::size_t n) {
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

double util_vector_max(const void *array, int count, const char *typeName) {
  double best = -1e50;
  ElementType type = element_type(typeName);
  if (type == kUnknown || count < 1 || !array) return best;
  for (int i = 0; i < count; ++i) {
    double v = element(array, type, i);
    // A NaN compares false and is passed over; elements at or below -1e50 leave the start value
    // standing.
    if (v > best) best = v;
  }
  return best;
}

double util_vector_min(const void *array, int count, const char *typeName) {
  double best = 1e50;
  ElementType type = element_type(typeName);
  if (type == kUnknown || count < 1 || !array) return best;
  for (int i = 0; i < count; ++i) {
    double v = element(array, type, i);
    if (v < best) best = v;
  }
  return best;
}

// With skipZero set and nothing but zeros in the array, the result stays at -1e50, a negative
// number no absolute value can give.
double util_vector_max_abs(const void *array, int count, const char *typeName, int skipZero) {
  double best = -1e50;
  ElementType type = element_type(typeName);
  if (type == kUnknown || count < 1 || !array) return best;
  for (int i = 0; i < count; ++i) {
    double v = element(array, type, i);
    if (skipZero && v == 0.0) continue;
    if (std::fabs(v) > best) best = std::fabs(v);
  }
  return best;
}

// Paths longer than UTIL_PATH_MAX characters do not fit the callers' name fields; both
// outputs are then left empty.
KXAPI void KXbreakPathName(const char *pszPath, char *pachDirName, char *pachFileName) {
  // Cleared before the checks, so that each early return leaves empty texts.
  if (pachDirName) pachDirName[0] = '\0';
  if (pachFileName) pachFileName[0] = '\0';
  if (!pszPath || !pachDirName || !pachFileName) return;
  std::size_t len = std::strlen(pszPath);
  if (len > static_cast<std::size_t>(UTIL_PATH_MAX)) return;

  const char *back = std::strrchr(pszPath, '\\');
  const char *slash = std::strrchr(pszPath, '/');
  const char *sep = back;
  // The later separator wins when both kinds occur: C:\Data/Run.mps splits at the slash, giving
  // "data" and "run.mps" after lowering.
  if (slash && (!back || slash > back)) sep = slash;

  if (!sep) {
    copy_text(pachFileName, pszPath, len);
    copy_text(pachDirName, ".", 1);
  } else {
    copy_text(pachFileName, sep + 1, len - static_cast<std::size_t>(sep + 1 - pszPath));
    // The directory's own name: the last component of the text before the separator,
    // cut at its last '\', or at its last '/' when it holds no '\'.
    std::size_t headLen = static_cast<std::size_t>(sep - pszPath);
    const char *cut = nullptr;
    for (std::size_t i = 0; i < headLen; ++i)
      if (pszPath[i] == '\\') cut = pszPath + i;
    if (!cut)
      for (std::size_t i = 0; i < headLen; ++i)
        if (pszPath[i] == '/') cut = pszPath + i;
    if (cut)
      copy_text(pachDirName, cut + 1, static_cast<std::size_t>(sep - (cut + 1)));
    else
      copy_text(pachDirName, ".", 1);
  }
  lower_ascii(pachDirName);
  lower_ascii(pachFileName);
}

// path and out must not overlap, because out is emptied before path is measured.
int util_expand_env_path(const char *path, char *out, std::size_t outSize) {
  if (!path || !out || outSize == 0) return KXERR_ILLEGAL_NULL_POINTER;
  out[0] = '\0';
  std::size_t len = std::strlen(path);
  // The unexpanded path has to fit as well, even where its expansion would be shorter.
  if (len > static_cast<std::size_t>(UTIL_PATH_MAX) || len + 1 > outSize)
    return KXERR_ERROR_IN_INPUT;
  copy_text(out, path, len);

  const char *dollar = std::strchr(path, '$');
  const char *sep = std::strpbrk(path, "\\/");
  // From here on out already holds the plain copy, which is the answer when there is no reference
  // or the variable is not set.
  if (!dollar || !sep || sep <= dollar) return 0;
  char nameBuf[UTIL_PATH_MAX + 1];
  copy_text(nameBuf, dollar + 1, static_cast<std::size_t>(sep - dollar - 1));
  const char *value = std::getenv(nameBuf);
  if (!value) return 0;
  std::size_t valueLen = std::strlen(value);
  std::size_t restLen = len - static_cast<std::size_t>(sep - path);
  // For "$HOME/x" with the value "/u", 2 + 2 + 1 = 5 bytes are needed; on a misfit the plain copy
  // is wiped.
  if (valueLen + restLen + 1 > outSize) {
    out[0] = '\0';
    return KXERR_ERROR_IN_INPUT;
  }
  std::memcpy(out, value, valueLen);
  copy_text(out + valueLen, sep, restLen);
  return 0;
}

char *util_itoa(int value, char *out, int radix) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  if (!out) return out;
  out[0] = '\0';
  if (radix < 2 || radix > 32) return out;
  // Work on the magnitude in unsigned arithmetic, so the most negative int converts.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char digits[40];
  int n = 0;
  do {
    // Digits come out lowest first and are reversed below: 26 in radix 16 gives 'a', then '1', and
    // reads "1a". The do loop makes 0 yield one digit.
    digits[n++] = kDigits[magnitude % static_cast<unsigned>(radix)];
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  int k = 0;
  if (value < 0) out[k++] = '-';
  while (n > 0) out[k++] = digits[--n];
  out[k] = '\0';
  return out;
}

std::FILE *util_fopen(const char *name, const char *mode, int *rc) {
  // fopen need not set errno on every failure, and a leftover ENOMEM would be reported as a lack
  // of memory.
  errno = 0;
  std::FILE *f = std::fopen(name, mode);
  *rc = f ? 0 : errno == ENOMEM ? KXERR_NOT_ENOUGH_MEMORY : KXERR_COULD_NOT_OPEN_FILE;
  return f;
}
