// Solve and write: the MIP solve followed by the solution report.
#include "kavor.h"

KXAPI int KXbnbSolve(KXmodel pModel, const char *pszFname) {
  // A missing file name is refused before the solve, not after it.
  if (!pModel || !pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  const int rc = KXsolveMIP(pModel, nullptr);
  if (rc) return rc;
  return KXwriteSolution(pModel, pszFname);
}
