// Stand-ins for the parts of the analysis whose solvers the library does not have
// yet.  Each answers 2029 ("Specified feature is not yet supported.") and changes
// nothing.
#include "iis/iis_pending.h"

// Becomes a call of KXsolveGOP(model, pnStatus) once the global optimiser exists.
int iis_solve_gop(KXmodel, int *pnStatus) {
  if (pnStatus) *pnStatus = 0;
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}

int iis_write_mpi(KXmodel, const char *) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
