// The integer part of a non-negative count, with a snap for a fractional part a hair
// below one.
#include <cmath>

#include "nlp/reform/lin_services.h"

int lin_trunc_int(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  double whole = 0.0;
  const double frac = std::modf(x, &whole);
  if (frac >= 0.9999999999) whole += 1.0;
  return whole >= 2147483647.0 ? 2147483647 : static_cast<int>(whole);
}
