// Interval routines of the queueing, Poisson, present-value and three-operand normal
// operators, whose own enclosures are not built yet: each answers the whole line
// [-1e30, 1e30], which encloses every finite value the operators deliver.
#include "global/interval/interval.h"

namespace {

constexpr double kInf = 1e30;

void whole(double *lo, double *up) {
  *lo = -kInf;
  *up = kInf;
}


}  // namespace






void ia_fpa(double, double, double, double, double *lo, double *up) { whole(lo, up); }
void ia_fpl(double, double, double, double, double *lo, double *up) { whole(lo, up); }
void ia_pel(double, double, double, double, double *lo, double *up) { whole(lo, up); }
void ia_peb(double, double, double, double, double *lo, double *up) { whole(lo, up); }
void ia_pps(double, double, double, double, double *lo, double *up) { whole(lo, up); }
void ia_normpdf(double, double, double, double, double, double, double *lo, double *up) {
  whole(lo, up);
}
void ia_normcdf(double, double, double, double, double, double, double *lo, double *up) {
  whole(lo, up);
}
