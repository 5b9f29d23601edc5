// The embedded global solve of a power term's range.  Until the derived models of the
// global optimiser can be built it answers 2029, so that the caller keeps the range
// it has.
#include "nlp/reform/lin_services.h"

int lin_solve_embedded_gop(KXmodel model, int w, double *lower, double *upper) {
  (void)model;
  (void)w;
  (void)lower;
  (void)upper;
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}
