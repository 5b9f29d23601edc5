// Roads of the continuous solve that the library does not provide yet.  Each has the smallest body its contract allows; the real subsystems
// replace optimize_pending.cpp.
#pragma once

#include "kavor.h"

// Decomposed solve: 2010 for a null model, 2040 for a type other than 2, otherwise 0
// with nothing done (no block structure is found, the ordinary roads follow).
int opt_solve_decomposed(KXmodel model, int method, int decompositionType);
