// Release of a model's stochastic data.
#pragma once

#include "kavor.h"

// Frees the model's StocData with everything it owns and clears the pointer.
void KXfreeStocMemory(KXmodel model);
// Frees the name tables built for the model's stochastic data.
void KXfreeStocHashMemory(KXmodel model);
