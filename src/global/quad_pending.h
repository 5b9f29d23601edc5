// The quadratic path of the global solve: classification, recovery of eliminated
// columns, the union count of cone sub-models and the doubly-nonnegative branch and bound.
#pragma once

#include "global/dnn.h"
#include "global/qp_sub.h"
#include "kavor.h"

