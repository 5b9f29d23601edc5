// Ordering of the entries inside the columns of the model matrix.
#pragma once

#include "model/model.h"

// Puts the row indices of every column in ascending order, carrying the coefficients
// along; sets nSortedCols and, when the model has a cut pool, clears
// nCutPoolMergeCurrent.  Returns 0, or 2001 with the model unchanged.
int mdl_sort_column_entries(KXmodel model);
