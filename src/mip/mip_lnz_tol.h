// The integrality tolerance of a MIP solve over the binaries of a linearisation.
#pragma once

#include "kavor.h"

// The rows that linearise a condition tell c = 0 from c != 0 by the margin
// KX_DPARAM_MIP_DELTA, with binaries as the switches; binaries that are that far off
// their integer values bridge the margin (IF(x > 0, x, -x) took its then-branch at
// x = -3 with the condition's binaries 1e-6 off 0 and 1).  On an instruction-list model
// whose linearisation added integer columns (and that is not a convex relaxation), the
// solve's integrality tolerance is therefore held to a tenth of the margin over the
// big-M the rows were written with (a binary e off moves its big-M term by M e), and the
// relative one to half of that.  The caller restores the MIP options.
void mip_hold_linearised_binaries(KXmodel model);
