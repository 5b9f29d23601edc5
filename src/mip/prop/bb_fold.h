// Bound propagation over a row-activity record built with its bound copies.
#pragma once

#include "mip/prop/bb_lpdata.h"

// One pass over the columns whose bounds differ: lower and upper bounds in the
// record's copies are tightened to what the linear rows imply (by more than tol,
// relative), the row counters updated along.  1 when a bound changed, else 0.
int prop_activity_fold_columns(BbLpData *record, double tol);
