// Model numbers that no model file can carry: a NaN has no text that the readers take
// as a number (the MPS reader refuses "NAN", the KAVOR reader reads "nan" as a name),
// so the file writers refuse such a model before they create the file.
#pragma once

#include "kavor.h"

// True when a NaN sits in the linear part the text writers write: the objective
// constant, the costs, the right-hand sides, the ranges of ranged rows, the matrix
// entries or the bounds.
bool io_linear_data_has_nan(KXmodel m);

// The linear part as above, and the semicontinuous lower bounds and quadratic terms.
bool io_model_data_has_nan(KXmodel m);
