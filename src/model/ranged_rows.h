// Ranged rows: a row with a range becomes an equality row with a bounded slack
// column, since the model keeps no two-sided row type.
#pragma once

#include "model/model.h"

// Turns every ranged row into an equality row with a slack column.  A row is ranged
// when its range in padR is not 0, or when marks (one int per row, may be null) is
// set for it and it is an 'L' or 'G' row.  Free rows ('N') are never ranged.  The
// slacks are appended as continuous columns named "slk00000", "slk00001", ... in row
// order, with cost 0, one entry in their row and bounds [0, |range|].  The number of
// ranged rows is recorded in the model statistics.  Returns 0, 2001, or the error of
// appending the columns (row types unchanged) or of changing the row types (the
// columns stay).
int mdl_ranges_to_slack_columns(KXmodel model, const int *marks);
