// The reformulation of semicontinuous columns and sets that instruction-list loads of
// the global optimiser's derived models call (built in src/global/relax/semicont.cpp).
#pragma once

#include "kavor.h"

// Adds a binary per semicontinuous column and set member for the global optimiser.
int rlx2_reform_semicont(KXmodel model);
