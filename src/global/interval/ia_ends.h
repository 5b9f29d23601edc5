// Small end helpers shared by the forward interval routines.
#pragma once

#include <cmath>

#include "global/interval/interval.h"

// The integer part of v toward zero.
inline double ia_whole(double v) {
  double w = 0.0;
  std::modf(v, &w);
  return w;
}

// Stores the ends l and u; a null result pointer is skipped.
inline void ia_put(double l, double u, double *lo, double *up) {
  if (lo) *lo = l;
  if (up) *up = u;
}

// Stores the ends rounded outward.
inline void ia_finish(double l, double u, double *lo, double *up) {
  ia_put(ia_round_down(l), ia_round_up(u), lo, up);
}
