// Bases, branching priorities and start points of a model.
#pragma once

#include "kavor.h"

// The basis loading procedure shared by KXloadBasis, KXreadBasis and
// KXreadVarStartPoint: column statuses cs (nVars entries) and row statuses rs (one
// per basis row) go into the kept simplex context, when one can take them, and into
// the solution record.  Null arrays withdraw the basis.  Returns 0 or 2001, 2015,
// 2042, 2043, 2044, 2045, or the external solver's result.
int mdl_load_basis(KXmodel model, const int *cs, const int *rs);

// Copies the integer start point into x (nVars values).  0; 2010 for a null model or
// array; 2009 when none is stored.
int mdl_get_mip_start_point(KXmodel model, double *x);
