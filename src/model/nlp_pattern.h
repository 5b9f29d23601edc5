// The nonlinear pattern of a callback-evaluated model, kept inside the linear matrix:
// a nonlinear entry is a position among its column's matrix entries.  Routines shared
// by KXloadNLPData, the instruction-list loader and the nonlinear getters.
#pragma once

#include "model/model.h"

// Puts the nonlinear entries of every column (the first `count` entries of
// paiNLPpos) in ascending order of position.  0, or 2001 with nothing changed.
int mdl_sort_nlp_entries(KXmodel model, int count);

// Replaces the list of nonlinear objective columns by the given ones (ascending and
// without repeats in the stored list), writes values into padC when given and marks
// every listed column in paiNLPobjPos with its position plus one.  A count of 0 sets
// nNLPobj to 0 and clears the marks; otherwise nNLPobj is left to the caller.  0,
// 2001, 2010 (null model, or null columns with a count above 0) or 2012 (a column out
// of range; nothing is changed then).
int mdl_load_nlp_objective_columns(KXmodel model, int count, const int *cols,
                                   const double *values);

// Comparison routines for the standard sort: ascending ints, and pairs of ints in
// ascending order of their second member.
int mdl_cmp_int(const void *a, const void *b);
int mdl_cmp_pair_second(const void *a, const void *b);
