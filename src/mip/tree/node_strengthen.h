// Node strengthening from duals and variable bounds.
#pragma once

#include "mip/bb_context.h"

// Lowers *upper when an equality row flagged 0x20000 implies a smaller bound of column j.
void bnb_implied_upper_bound(BnbContext *ctx, int j, double *upper);
// The variable-bound row of column j with switch column c (complemented literal or not):
// the row, with the column's and the switch's oriented coefficients, or -1.
int bnb_find_vub_row(BnbContext *ctx, int j, int c, int complemented, double *coefColumn,
                     double *coefPartner);
