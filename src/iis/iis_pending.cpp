// The global solve of the analysis, and the stand-in for the instruction-list writer
// that the library does not have yet (2029, "Specified feature is not yet supported.").
#include "iis/iis_pending.h"

int iis_solve_gop(KXmodel model, int *pnStatus) { return KXsolveGOP(model, pnStatus); }

int iis_write_mpi(KXmodel, const char *) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
