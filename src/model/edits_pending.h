// Stand-ins for edit functions of the model interface that the loaders call and that
// the library does not provide yet: bound edits, the row-type edit and appending
// columns.  Each keeps the model consistent in the simplest sound way: it stores the
// data, marks a stored solution as out of date and releases every derived structure
// (presolve results, solver memory) instead of patching a kept simplex context.
// They are not exported; the full edit functions replace this file.
#pragma once

#include "model/model.h"

// Bounds of the listed columns (values clamped to -1e30 / 1e30).  All entries are
// checked first: 2010, 2012 (column out of range), 2047 (a semicontinuous column
// while no semicontinuous load runs).  Equal values change nothing.
int KXmodifyLowerBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padL);
int KXmodifyUpperBounds(KXmodel pModel, int nVars, const int *paiVars, const double *padU);

// Row types ('E', 'L', 'G', 'N') of the listed rows; all entries are checked first:
// 2010, 2012, 2024.
int KXmodifyConstraintType(KXmodel pModel, int nCons, const int *paiCons,
                           const char *pszConTypes);

// Appends n columns: types (null: continuous), names (null: empty), column starts and
// optional lengths with values and row indices (null starts: empty columns), costs
// (null: 0), lower (null: 0) and upper bounds (null: 1e30).  All input is checked
// first (2012 for a row index, 2024 for a type); 2029 on a model whose rows come from
// instruction lists; 2001 leaves the model's dimensions unchanged.
int KXaddVariables(KXmodel pModel, int nVars, const char *pszVarTypes, char **paszVarNames,
                   const int *paiAcols, const int *panAcols, const double *padAcoef,
                   const int *paiArows, const double *padC, const double *padL,
                   const double *padU);
