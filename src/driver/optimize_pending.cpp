// Stand-in for the decomposed solve, which the library does not provide yet.  It is
// not exported; the real subsystem replaces this file.
#include "driver/optimize_pending.h"

#include "model/model.h"
#include "model/solution.h"

int opt_solve_decomposed(KXmodel model, int, int decompositionType) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (decompositionType != 2) return KXERR_INVALID_DECOMPOSITION_TYPE;
  return 0;
}
