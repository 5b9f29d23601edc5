// The linearised quadratic sub-model of a model with binary-like columns.
#pragma once

#include "kavor.h"

// *sub receives the sub-model (the caller owns it, also after a failed load).  0, 2001,
// or the error of KXcreateModel or of a loader.
int gop_quad_linearize_submodel(KXmodel model, KXmodel *sub);
