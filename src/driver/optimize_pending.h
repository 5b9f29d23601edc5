// Roads of the continuous solve and neighbouring services that the library does not
// provide yet.  Each has the smallest body its contract allows; the real subsystems
// replace optimize_pending.cpp.
#pragma once

#include "kavor.h"

// Decomposed solve: 2010 for a null model, 2040 for a type other than 2, otherwise 0
// with nothing done (no block structure is found, the ordinary roads follow).
int opt_solve_decomposed(KXmodel model, int method, int decompositionType);
// Quadratic and nonlinear path: not available; 2006.
int opt_solve_qp_nlp(KXmodel model, int method);
// Interior-point bridge: makes the solution record when missing and answers as the
// bridge does without the interior-point library's environment: 2002, also stored in
// nLastError.
int opt_mosek_optimize(KXmodel model, int printLevel, int presolveLevel);
// Cut pool merge: the pool holds no cut rows yet, so there is nothing to merge; 0.
int pool_merge_into_model(KXmodel model);
void pool_unmerge_from_model(KXmodel model);
