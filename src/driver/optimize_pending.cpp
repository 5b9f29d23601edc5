// Stand-ins for the decomposed solve and the cut-pool merge, which the library does
// not provide yet.  They are not exported; the real subsystems replace this file.
#include "driver/optimize_pending.h"

#include "model/model.h"
#include "model/solution.h"

int opt_solve_decomposed(KXmodel model, int, int decompositionType) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (decompositionType != 2) return KXERR_INVALID_DECOMPOSITION_TYPE;
  return 0;
}

int pool_merge_into_model(KXmodel) { return 0; }

void pool_unmerge_from_model(KXmodel) {}
