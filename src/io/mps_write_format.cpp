// Number texts and item names of the MPS writers.
//
// Numbers are written so that the reader gets the same double back: the free form
// always, the fixed form whenever a text of 12 characters can hold it (otherwise the
// most digits that fit).  Texts never depend on the process locale.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/mps_format.h"
#include "model/model.h"

namespace {

// snprintf of one number, with the locale's decimal point turned into '.'.
void format_value(char *out, std::size_t size, const char *fmt, int precision, double v) {
  std::snprintf(out, size, fmt, precision, v);
  const char *dp = std::localeconv()->decimal_point;
  const char point = dp && dp[0] ? dp[0] : '.';
  if (point == '.') return;
  for (char *p = out; *p; ++p)
    if (*p == point) *p = '.';
}

// Rewrites the exponent after 'E' or 'e' as a plain "%d" ("E+005" -> "E5").
void plain_exponent(char *text) {
  char *e = std::strpbrk(text, "Ee");
  if (!e) return;
  const int exponent = std::atoi(e + 1);
  std::snprintf(e + 1, static_cast<std::size_t>(MPS_NUMBER_TEXT) - static_cast<std::size_t>(e + 1 - text),
                "%d", exponent);
}

// Drops the zero before a leading decimal point ("0.5" -> ".5", "-0.5" -> "-.5").
void drop_leading_zero(char *text) {
  char *p = text[0] == '-' ? text + 1 : text;
  if (p[0] == '0' && p[1] == '.') std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

bool reads_back(const char *text, double v) {
  double back = 0.0;
  return mps_parse_number(text, &back) && back == v;
}

// Values the model keeps as infinite are written as the library's infinity.
double writable(double v) {
  if (std::isinf(v)) return v > 0 ? 1e30 : -1e30;
  return v;
}

}  // namespace

char *mps_format_number(double value, char *buffer) {
  const double v = writable(value);
  char text[MPS_NUMBER_TEXT + 16];
  buffer[0] = '\0';
  for (int p = 22; p >= 6; --p) {
    if (v != 0.0 && std::fabs(v) < 0.002)
      format_value(text, MPS_NUMBER_TEXT, "%.*E", p - 1, v);
    else
      format_value(text, MPS_NUMBER_TEXT, "%.*G", p, v);
    plain_exponent(text);
    if (std::strlen(text) < 23) {
      std::strcpy(buffer, text);
      break;
    }
  }
  if (std::isnan(v) || reads_back(buffer, v)) return buffer;
  // Long exponents leave fewer digits than a double needs: take the shortest exact text.
  for (int p = 1; p <= 17; ++p) {
    format_value(text, MPS_NUMBER_TEXT, "%.*G", p, v);
    plain_exponent(text);
    if (reads_back(text, v)) {
      std::strcpy(buffer, text);
      break;
    }
  }
  return buffer;
}

char *mps_format_fixed_number(double value, char *buffer) {
  const double v = writable(value);
  char best[MPS_NUMBER_TEXT] = "0";
  int bestLen = 1000, bestDigits = -1;
  bool bestExact = false;
  for (int p = 1; p <= 17; ++p) {
    char forms[2][MPS_NUMBER_TEXT];
    format_value(forms[0], sizeof forms[0], "%.*g", p, v);
    format_value(forms[1], sizeof forms[1], "%.*e", p - 1, v);
    for (char *t : forms) {
      plain_exponent(t);
      drop_leading_zero(t);
      const int len = static_cast<int>(std::strlen(t));
      if (len > MPS_FIXED_NUMBER_WIDTH) continue;
      const bool exact = reads_back(t, v);
      bool better;
      if (exact != bestExact)
        better = exact;
      else if (exact)
        better = len < bestLen;
      else
        better = p > bestDigits || (p == bestDigits && len < bestLen);
      if (better) {
        std::strcpy(best, t);
        bestLen = len;
        bestDigits = p;
        bestExact = exact;
      }
    }
  }
  std::strcpy(buffer, best);
  return buffer;
}

namespace {

bool names_usable(KXmodel m, const int *offsets, const char *text) {
  return offsets && text && !m->nCutPoolMerged;
}

}  // namespace

const char *mps_row_name(KXmodel m, int i, char *buffer) {
  if (names_usable(m, m->paiConNameOfs, m->pachConNames)) {
    const char *name = m->pachConNames + m->paiConNameOfs[i];
    if (name[0]) return name;
  }
  std::snprintf(buffer, MPS_NUMBER_TEXT, "R%07d", i);
  return buffer;
}

const char *mps_col_name(KXmodel m, int j, char *buffer) {
  if (names_usable(m, m->paiVarNameOfs, m->pachVarNames)) {
    const char *name = m->pachVarNames + m->paiVarNameOfs[j];
    if (name[0]) return name;
  }
  std::snprintf(buffer, MPS_NUMBER_TEXT, "C%07d", j);
  return buffer;
}

const char *mps_cone_name(KXmodel m, int k, char *buffer) {
  if (names_usable(m, m->paiConeNameOfs, m->pachConeNames)) {
    const char *name = m->pachConeNames + m->paiConeNameOfs[k];
    if (name[0]) return name;
  }
  std::snprintf(buffer, MPS_NUMBER_TEXT, "CONE%04d", k);
  return buffer;
}
