// Stand-ins until the conflict-graph fixings land: no fixing is implied and no column
// has a dual direction, which every caller must accept.
#include "mip/prop/propagate.h"

int prop_fix_implications(BnbContext *, int, int *, int, int *count, double *, double *, int *, int *,
                          int *nList, int *) {
  if (count) *count = 0;
  if (nList) *nList = 0;
  return 0;
}

int prop_dual_fix_direction(BnbContext *, int, const int *) { return 0; }
