// LMatrix builders that read a model through the public data getters.
#pragma once

#include "kavor.h"
#include "runtime/lmatrix.h"

// Row-wise pattern of the model's nonlinear entries: vector i lists, in column order,
// the columns that occur nonlinearly in row i; with withValues the values hold their
// current coefficients.  Null when the model has no rows, cannot be read or memory
// runs out.
LMatrix *util_lmat_nlp_rows(KXmodel model, int withValues);
