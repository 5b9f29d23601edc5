// The relative difference of the global optimiser.
#include "global/reldiff.h"

#include <cmath>

double gop_reldiff(int mode, double a, double b, double tol) {
  const double d = a - b;
  if (mode == 0) return d;
  if (mode != 1 && mode != 2) return 0.0;
  const double m = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
  // With a positive tol, two zeros give m = 0 and return d, so 0 is never divided by 0.
  const double r = tol > m ? d : d / m;
  if (mode == 1) return r;
  return std::fabs(r) <= std::fabs(d) ? r : d;
}
