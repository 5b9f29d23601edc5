// The crash start is not part of the library yet: it leaves the start point as it is,
// reports it ready and settles nothing.
#include "nlp/local/nlp_local.h"

int nlp_crash_start(KXmodel, int *status, int *verdict, int *, int) {
  if (status) *status = CRASH_READY;
  if (verdict) *verdict = 0;
  return 0;
}
