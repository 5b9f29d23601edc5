// Free room inside the column storage of the model matrix.
#pragma once

#include "model/model.h"

// Makes every column j have at least want[j] free positions after its used entries
// (requests of 0 or less ask for nothing).  Columns move in one pass from the last
// one down; their entries, lengths and order are unchanged.  Returns 0, 2010 for a
// null model or request array, or 2001 with the model unchanged.
int mdl_reserve_column_space(KXmodel model, const int *want);
