// Bound propagation of the global optimiser that is still to come: the linear-row pass
// over a box and the inference of integer columns.  Until then they change nothing.
#pragma once

#include "global/box_pool.h"
#include "kavor.h"
#include "runtime/timestamp.h"

// Tightens the box over the operation model's linear rows and the objective bound, and
// sets *infeasible when a range becomes empty.  For now the box stays as it is.
int ia_cons_prop_lp(KXmodel omodel, KXmodel imodel, GopBox *box, const double *cost,
                    const double *matval, double objsense, double *bound, int *infeasible,
                    double widthTol, TimeStamp stamp, int firstPass);
// Marks further columns integer when their defining rows make them integer-valued.
// For now it marks none.
int ia_infer_int_columns(KXmodel model);
