// Minimum-degree ordering and symbolic factorization of a sparse symmetric matrix.
#pragma once

#include "factor/containers.h"

// On entry f (order n) holds in colStart/rowIndex the full symmetric pattern of the
// matrix: both triangles, each (i, j) once.  On return f holds the elimination order
// (perm: new position -> index, invPerm), the pattern of L in that order (every
// column sorted increasingly, its diagonal first; kind = entries in use), a values
// array of that size, and the dense-tail start: the first of the trailing columns
// that form a complete lower triangle (kept when f already had a smaller one).
// Returns 0, KXERR_NOT_ENOUGH_MEMORY, or KXERR_INTERNAL_ERROR for a malformed pattern.
int chol_mindeg_order(CholFactor *f);
