// The relative difference of the global optimiser.
#include "global/reldiff.h"

#include <algorithm>
#include <cmath>

double gop_reldiff(int mode, double a, double b, double tol) {
  const double d = a - b;
  if (mode == 0) return d;
  const double scale = std::max(std::fabs(a), std::fabs(b));
  const double rel = scale > tol ? d / scale : d;
  if (mode == 1) return rel;
  return std::fabs(rel) < std::fabs(d) ? rel : d;
}
