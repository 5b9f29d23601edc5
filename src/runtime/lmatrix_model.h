// LMatrix builders that read a model through the public data getters.
#pragma once

#include "kavor.h"
#include "runtime/lmatrix.h"

// Row-wise pattern of the model's nonlinear entries: vector i lists, in column order,
// the columns that occur nonlinearly in row i; with withValues the values hold their
// current coefficients.  Null when the model has no rows, cannot be read or memory
// runs out.
LMatrix *util_lmat_nlp_rows(KXmodel model, int withValues);

// Column-wise copy of the model's matrix with room for extraCols more columns and
// extraNonz more entries.  An entry is kept when |value| > tol; one with |value| <= tol
// is kept when tol is 0 and nlpFlag is 0, or when its row is one of the column's
// nonlinear rows (then, with onesFlag, it gets the value 1.0).  Every other entry is
// dropped and counted in *dropped.  Null when the model has no columns, cannot be read
// or memory runs out.
LMatrix *util_lmat_from_model(KXmodel model, int extraCols, double tol, int extraNonz,
                              int onesFlag, int nlpFlag, int *dropped);

// Row-wise copy of the model's matrix (vector i is row i, entries in column order), with
// room for extraRows more rows and extraNonz more entries, the same keep rule without
// the ones rule; a pattern when withValues is 0.  Null when the model cannot be read or
// memory runs out.
LMatrix *util_lmat_rows_from_model(KXmodel model, int extraRows, int extraNonz, int withValues,
                                   double tol, int nlpFlag);
