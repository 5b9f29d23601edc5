// Pieces of the power relaxation shared by its files.
#pragma once

#include "global/relax/rlx_app.h"

// Appends the row  op(x[, y]) - c = 0  with a new column c on the expression's
// interval and relaxes it through the dispatcher.
int rlx_power_step(RlxApp &a, int op, int x, int y, int *c);
// At the decomposition level: a chain of multiplied powers of positive bases becomes
// exp(sum of logarithms); *done tells whether the application was rewritten.
int rlx_power_chain(RlxApp &a, bool *done);
