// Sensitivity ranges for the solution report.  The range computation of the
// optimization driver is not part of the library yet; until it is, both report that
// the ranges are not available.
#include "io/sol_ranges.h"

int sol_get_objective_ranges(KXmodel model, double *, double *) {
  return model ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

int sol_get_constraint_ranges(KXmodel model, double *, double *) {
  return model ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}
