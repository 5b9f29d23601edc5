// Root analyses of the classified record: big-coefficient binaries (held to the tight
// integrality tolerance), whether integral rows force every continuous column to an
// integral value, the largest coefficient of each row, and branching priorities from
// the row structure.
#pragma once

#include "mip/prop/bb_lpdata.h"

struct BbIpData;

// Flags (colFlags 0x800) binaries whose coefficient dwarfs the continuous part of a
// row.  0 when there are no integer columns, no column flags or ratio >= 1e30; else 1 +
// the number of columns flagged.  work is not needed (may be null).
int prop_mark_big_coef_columns(BbLpData *record, BbIpData *ipData, double ratio, double ratio2,
                               double *lower, double *upper, double *rhs, int *work);
// 1 when every continuous column is forced to an integral value by integral rows, else 0.
int prop_implied_integral_test(BbLpData *record, BbIpData *ipData, KXmodel model, double *lower,
                               double *upper);
// maxCoef[i] := the largest |a| of row i over columns not masked (negative colMask).
void prop_row_max_coef(BbLpData *record, double *maxCoef, int *colMask);
// Adjusts the branching priorities (one per column, in place) from the set-like and
// small integer rows; x (the LP point, may be null) guides the choice.
void prop_branch_priorities_from_rows(BbLpData *record, BbIpData *ipData, double *lower,
                                      double *upper, KXmodel model, unsigned char *rowClass,
                                      int *priority, double *x);
