// Implied-integer detection: continuous columns and row slacks that can take only
// integer values once the integer columns are integral, and the separator row groups.
#pragma once

#include "kavor.h"

struct BbLpData;
struct BnbContext;

// intMark (n + m): per column 1 integer or implied integer, 0 continuous, -1 fixed; per
// row slack -1 equality, 0 open, 1 integral.  rowCount: 2m ints; rhsWork: m doubles
// followed by room for 2m + n ints.  Returns the columns newly marked integer by both
// rules (0 also when the row groups cannot be allocated).
int cut_find_implied_integers(BnbContext *ctx, int *intMark, int *rowCount, double *rhsWork,
                              double tol);
// Marks continuous columns whose coefficients are +-1 in rows whose integer part and
// right-hand side are integral; the number marked.  model may be null (columns then come
// from the row data's column matrix); spare is not read.
int cut_unit_column_integers(const BbLpData *lp, KXmodel model, int spare, int *intMark,
                             int *rowCount, int *scratch, const double *rhsWork, const double *lb,
                             const double *ub, double tol);
