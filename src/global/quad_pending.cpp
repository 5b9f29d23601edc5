// Stand-ins of the quadratic classification, the recovery of eliminated columns and the
// doubly-nonnegative bound until they are built.
#include "global/quad_pending.h"

int gopquadsub(KXmodel, KXmodel *sub, int *cls) {
  if (sub) *sub = nullptr;
  if (cls) *cls = 1;
  return 0;
}

// No column is eliminated while the classification makes no sub-model.
int gop_qsub_recover_eliminated(KXmodel, KXmodel, double *) { return 0; }

int dnn_bnb_solve(KXmodel, int *) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }

int gop_soc_union_count(KXmodel) { return 0; }
