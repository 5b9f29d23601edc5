// Cone recognition of quadratic rows: which quadratic blocks are sums of squares,
// second-order cones or rotated second-order cones.
#pragma once

#include "kavor.h"

// Fills panQCConeClass (one class per block, negated when all contributing magnitudes
// agree) and nQCConeRows (blocks with a class, -1 when none); runs once until the
// quadratic data changes (nQCConeRows back to 0).
void opt_classify_qc_cones(KXmodel model);
