// Small shared steps of the row edits that probing makes at the root: the sign factor
// of a set row, dropping a row in place, restoring a free row's type, reclassifying a
// changed row and clearing its dual estimates.  Every working-model edit reports
// 2015 when the model refuses it.
#pragma once

#include "mip/bb_context.h"

// Sign factor of a set row: +1 for class 3, -1 for class 15, 0 for any other row.
int prop_set_row_sign(const BbLpData *lp, int r);
// The row becomes free everywhere: sense -2, class 10, removed flag, type 'N' in the
// working model.  0 or 2015.
int prop_drop_row_in_place(BnbContext *ctx, int r);
// A row whose working-model type is 'N' gets 'L' (sense 1) or 'G' back.  0 or 2015.
int prop_restore_row_type(BnbContext *ctx, int r);
// The row's class from its activities (integerBounds) or its coefficients; 9 when the
// classification answers 0 or finds the row infeasible.
void prop_reclassify_row(BnbContext *ctx, int r, int integerBounds);
// Clears the row's dual estimate and its dual in the node solution.
void prop_clear_row_duals(BnbContext *ctx, int r);
// Adds delta to the row's right-hand side in the context's copy and the working model.
// 0 or 2015.
int prop_shift_row_rhs(BnbContext *ctx, int r, double delta);
// 1 when a column of row r that is fixed makes its literal true (the other literals
// of the set row must then all be 0).
bool prop_set_row_has_true_fixed(const BnbContext *ctx, int r);
