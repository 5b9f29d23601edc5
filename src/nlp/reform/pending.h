// Routines of the linearisation, the reformulation and the convex relaxation that the
// instruction-list loads call.  Until those stages exist they change nothing.
#pragma once

#include "kavor.h"

// Adds a binary per semicontinuous column and set member for the global optimiser.
int rlx2_reform_semicont(KXmodel model);
