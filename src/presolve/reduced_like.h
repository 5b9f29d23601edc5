// The empty model that a presolve fills as the reduced model of another.
#pragma once

#include "kavor.h"

// A new model of model's environment that a presolve fills: the parent link (the
// outermost parent), the callbacks and log, the print multiplier, all option blocks and
// the time limit of model; withMipCallback also hands over the incumbent callback.  Null
// with *err set when it cannot be made.
KXmodel pre_create_reduced_like(KXmodel model, int *err, bool withMipCallback);
