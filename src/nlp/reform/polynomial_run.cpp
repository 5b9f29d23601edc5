// The polynomial rewrite of a sum's leading run of one-variable monomials.  Until the
// rewrite exists every run is reported as not rewritten, so callers keep their terms.
#include "nlp/reform/terms.h"

int lin_rewrite_polynomial_run(int mode, LinWordBuffer *, const LinTermLists *, int firstTerm,
                               int endTerm, NumberTable *, const double *, int *found,
                               int *nextTerm) {
  if (found) *found = 0;
  if (nextTerm) *nextTerm = firstTerm;
  if (mode != 0 || !found || !nextTerm || firstTerm < 0 || endTerm < firstTerm)
    return KXERR_INTERNAL_ERROR;
  return 0;
}
