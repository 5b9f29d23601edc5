// Tells a model that a host drives from one of the library's own working models.
#pragma once

#include "kavor.h"

// 1 when none of the six nested-solve markers is set on the model (branch-and-bound
// working model, local nonlinear solve, explicit-dual solve, global-optimiser
// sub-solve, multistart search, instruction-list loading), else 0.
int opt_is_host_level(KXmodel model);
