// Dominated columns on a single active row: not built here yet; fixing nothing is
// always sound.
#include "mip/prop/propagate.h"

int prop_dominated_columns(BnbContext *, int, int, const double *, const int *, double *, double *, int *,
                           int *, int *, int *, int *) {
  return 0;
}
