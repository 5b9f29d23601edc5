// Rounding methods that the later heuristics bring: until then they find nothing and
// the driver goes on with its general route.
#include <algorithm>
#include <cmath>

#include "mip/heur/round/round.h"
#include "mip/mip_pending.h"

int rnd_cover_row_pass(BnbContext *, const double *, const double *, double, int, int, int,
                       const int *, int *found, int *, double *, int, int, double) {
  *found = 0;
  return 0;
}

