// The 12-wide number format of reports and stoch files: more decimals for smaller
// magnitudes, one decimal less for a negative number than for a positive one.
#include <cstdio>
#include <cstdlib>

#include "stoch/stoc_sort.h"

namespace {

const char *num_format(double v) {
  if (v == 0.0) return "%12.10f";
  if (v > 0.0) {
    if (v >= 1e10) return "%12.5e";
    if (v >= 1e9) return "%12.1f";
    if (v >= 1e8) return "%12.2f";
    if (v >= 1e7) return "%12.3f";
    if (v >= 1e6) return "%12.4f";
    if (v >= 1e5) return "%12.5f";
    if (v >= 1e4) return "%12.6f";
    if (v >= 1000) return "%12.7f";
    if (v >= 100) return "%12.8f";
    if (v >= 10) return "%12.9f";
    if (v >= 1e-4) return "%12.10f";
    return "%12.5e";
  }
  if (v > -1e9 && v <= -1e8) return "%12.1f";
  if (v > -1e8 && v <= -1e7) return "%12.2f";
  if (v > -1e7 && v <= -1e6) return "%12.3f";
  if (v > -1e6 && v <= -1e5) return "%12.4f";
  if (v > -1e5 && v <= -1e4) return "%12.5f";
  if (v > -1e4 && v <= -1000) return "%12.6f";
  if (v > -1000 && v <= -100) return "%12.7f";
  if (v > -100 && v <= -10) return "%12.8f";
  if (v > -10 && v <= -1e-4) return "%12.9f";
  return "%12.4e";
}

}  // namespace

void sp_sprint_num(char *buffer, double v) {
  if (!buffer) return;
  std::snprintf(buffer, 32, num_format(v), v);
}

void sp_fprint_num(std::FILE *f, double v) {
  if (!f) return;
  std::fprintf(f, num_format(v), v);
}

namespace {

// Replaces the text in buffer by the shortest "%*.*g" form of v that reads back as v,
// unless the text already does.
void exact_or_shortest(char *buffer, double v, int width) {
  if (std::strtod(buffer, nullptr) == v) return;
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buffer, 32, "%*.*g", width, digits, v);
    if (std::strtod(buffer, nullptr) == v) return;
  }
}

}  // namespace

void sp_sprint_exact_num(char *buffer, double v) {
  if (!buffer) return;
  sp_sprint_num(buffer, v);
  exact_or_shortest(buffer, v, 12);
}

void sp_sprint_exact_g(char *buffer, double v) {
  if (!buffer) return;
  std::snprintf(buffer, 32, "%g", v);
  exact_or_shortest(buffer, v, 0);
}
