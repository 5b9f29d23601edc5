// The dual-penalty look at strong-branching candidates.  The tableau-row evaluation is
// not made yet: no candidate is proposed and nothing is learnt, so strong branching
// solves its children without a pre-pass.
#include "mip/tree/strong_branch.h"

int branch_dual_penalties(BnbContext *, int, int, int *, int *, double *, float *penMin,
                          float *penMax, int *verdict, int, int *changes) {
  *penMin = *penMax = 0.0f;
  *verdict = 0;
  *changes = 0;
  return -1;
}
