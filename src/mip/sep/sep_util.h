// Small helpers of the cut separators.
#pragma once

struct BnbContext;

// Right-hand side of model row r (as the working model holds it) with the columns fixed
// under lb and ub (lb == ub) moved over, computed from the row itself so that it matches
// the bounds the caller separates under.
double sep_row_rhs_less_fixed(const BnbContext *ctx, int r, const double *lb, const double *ub);
