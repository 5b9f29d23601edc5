// The explicit dual that the dual-file writers write, put into the objective sense the
// caller asks for.
#pragma once

#include "model/model.h"

// KXgetDualModel gives the dual the opposite sense of the primal.  When that is not
// the sense asked for (KX_MIN or KX_MAX), every cost is negated and the sense turned:
// the same dual, optimising the negated objective, so the file holds the dual in the
// asked sense.  Negating the costs alone would leave a different model (the dual
// feasible set searched in the wrong direction), which is typically unbounded.
inline void io_dual_to_sense(KXmodel dual, int nObjSense) {
  if (dual->nObjSense == nObjSense) return;
  if (dual->padC)
    for (int j = 0; j < dual->nVars; ++j) dual->padC[j] = -dual->padC[j];
  dual->dObjConst = -dual->dObjConst;
  dual->nObjSense = nObjSense;
}
