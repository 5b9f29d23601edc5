// The explicit dual of a linear model (KXgetDualModel), built into a second, empty
// model in the same environment.  Exported; its public declaration belongs with the
// optimisation driver's section of kavor.h.
#pragma once

#include "kavor.h"

extern "C" KXAPI int KXgetDualModel(KXmodel pModel, KXmodel pDualModel);
