// The check of report-template formats and the length bounds of what they print.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "env/formatted_info.h"

namespace {

// Parses a printf format by hand into a FormatSpec, then derives two things from that record: the
// longest output the format can give and the matching header format. fmt_check has to succeed
// first, since fmt_max_length and fmt_label_format use the spec's offsets and numbers without
// testing them again. The small predicates decide which letters and flags suit a value kind, and
// read_number moves the parse position past a width or precision. No state survives a call;
// everything learned travels in the caller's FormatSpec.
bool conversion_fits(char c, FmtKind kind) {
  switch (kind) {
    case FMT_INT: return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x';
    case FMT_DOUBLE: return c == 'f' || c == 'e' || c == 'g' || c == 'a';
    default: return c == 's';
  }
}

bool flag_fits(char flag, char conversion, FmtKind kind) {
  // For an s conversion C gives '#' and '0' no defined meaning, and a sign flag has nothing to act
  // on.
  if (kind == FMT_TEXT) return flag == '-';
  if (flag == '#') return kind == FMT_DOUBLE || conversion == 'o' || conversion == 'x';
  return flag == '-' || flag == '+' || flag == ' ' || flag == '0';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Reads a decimal number of at most three digits at s[*i]; false when it exceeds the
// largest width.
bool read_number(const char *s, int *i, int *value) {
  int v = 0;
  int digits = 0;
  while (is_digit(s[*i])) {
    // Stopping at the fourth digit keeps v at 999 or less, so it cannot overflow; leading zeros
    // count too, so a precision of "0004" is refused.
    if (++digits > 3) return false;
    v = v * 10 + (s[*i] - '0');
    ++*i;
  }
  *value = v;
  // With no digits v stays 0, which gives "%.f" a precision of 0, just as printf reads it.
  return v <= kFmtMaxWidth;
}

}  // namespace

bool fmt_check(const char *format, FmtKind kind, FormatSpec *spec) {
  if (!format || !spec) return false;
  FormatSpec s{};
  s.convStart = -1;
  s.width = -1;
  s.precision = -1;
  int firstLower = -1;
  int i = 0;
  while (format[i]) {
    const char c = format[i];
    if (c != '%') {
      if (firstLower < 0 && is_lower(c)) firstLower = i;
      ++s.literalLen;
      ++i;
      continue;
    }
    if (format[i + 1] == '%') {
      ++s.literalLen;
      i += 2;
      continue;
    }
    if (s.convStart >= 0) return false;  // a second conversion
    s.convStart = i++;
    // Flags, each at most once; they are checked once the conversion is known.
    char flags[8] = {0};
    int nFlags = 0;
    // The test for the terminator is needed because strchr also finds the '\0' that ends its own
    // search string.
    while (format[i] && std::strchr("-+ #0", format[i])) {
      if (nFlags == 5 || std::memchr(flags, format[i], nFlags)) return false;
      flags[nFlags++] = format[i++];
    }
    if (is_digit(format[i]) && !read_number(format, &i, &s.width)) return false;
    if (format[i] == '.') {
      ++i;
      if (!read_number(format, &i, &s.precision)) return false;
    }
    const char conv = format[i];
    // A format that ends early, such as "%5", arrives here with '\0', which fits no kind.
    if (!conversion_fits(conv, kind)) return false;  // also refuses '*', '$', modifiers
    for (int f = 0; f < nFlags; ++f) {
      if (!flag_fits(flags[f], conv, kind)) return false;
      if (flags[f] == '-') s.leftAlign = true;
      if (flags[f] == '#') s.alternate = true;
    }
    s.conversion = conv;
    if (firstLower < 0) firstLower = i;
    s.convEnd = ++i;
  }
  if (s.convStart < 0) return false;
  // The label line replaces the format's first lowercase letter by 's', which must
  // therefore be the conversion itself.
  if (firstLower != s.convEnd - 1) return false;
  *spec = s;
  return true;
}

int fmt_max_length(const FormatSpec &s, int maxText) {
  const int p = s.precision;
  int natural = 0;
  switch (s.conversion) {
    case 'd':
    // Ten digits and a sign cover -2147483648; a larger precision pads with zeros and so replaces
    // the ten.
    case 'i': natural = std::max(p, 10) + 1; break;
    case 'u': natural = std::max(p, 10); break;
    case 'o': natural = std::max(p, 11) + 1; break;
    case 'x': natural = std::max(p, 8) + 2; break;
    // Sign, the 309 integer digits of the largest double, the point and the decimals.
    case 'f': natural = 1 + 309 + 1 + (p < 0 ? 6 : p); break;
    // The 8 is the sign, the leading digit, the point and a five-character exponent such as
    // "e+308".
    case 'e': natural = (p < 0 ? 6 : p) + 8; break;
    case 'g': natural = (p < 0 ? 6 : std::max(p, 1)) + 8; break;
    case 'a': natural = std::max(p, 13) + 11; break;
    default: natural = p < 0 ? maxText : std::min(p, maxText); break;
  }
  // Width is a minimum, so the larger one counts: "%8d," gives 1 + max(8, 11) = 12.
  return s.literalLen + std::max(s.width, natural);
}

bool fmt_label_format(const char *format, const FormatSpec &s, char *out,
                      std::size_t outSize) {
  char conv[16];
  int n = 0;
  conv[n++] = '%';
  // Only '-' is carried over, as the other flags do not suit s. The longest result, "%-255.255s",
  // fits conv with its terminator.
  if (s.leftAlign) conv[n++] = '-';
  int len = n;
  if (s.width >= 0) len += std::snprintf(conv + len, sizeof(conv) - len, "%d", s.width);
  if (s.precision >= 0)
    len += std::snprintf(conv + len, sizeof(conv) - len, ".%d", s.precision);
  conv[len++] = 's';
  conv[len] = '\0';
  const std::size_t head = static_cast<std::size_t>(s.convStart);
  const std::size_t tailLen = std::strlen(format + s.convEnd);
  const std::size_t total = head + static_cast<std::size_t>(len) + tailLen;
  // Tested before the first copy, so a refused call leaves out untouched; the extra one is the
  // terminator that the last memcpy brings along.
  if (total + 1 > outSize) return false;
  std::memcpy(out, format, head);
  std::memcpy(out + head, conv, static_cast<std::size_t>(len));
  std::memcpy(out + head + len, format + s.convEnd, tailLen + 1);
  return true;
}
