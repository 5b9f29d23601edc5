// Duplicate detection over the columns of a model (its row indices must be sorted).
#pragma once

#include "kavor.h"
#include "runtime/dupvec.h"

// Groups the model's columns by pattern (and, with values, by values within tol) into
// the chains of `link` (nVars ints); work holds at least 2*m + 5*nVars ints.  0 without
// doing anything when the columns are not sorted.
int mdl_find_duplicate_columns(KXmodel model, int m, int *work, int *link, const int *trim,
                               int values, double tol);

// Refines pattern groups of the model's columns by values.
int mdl_dup_refine_values(KXmodel model, const int *trim, int count, int *link, int *tag,
                          int *depth, int *members, DupKeyRecord *rec, double tol);
