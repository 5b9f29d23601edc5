// Product rows for a derived model: rows of its parent multiplied by columns that share
// second-order terms with the rows' columns.
#pragma once

#include "kavor.h"

// Appends to the derived model's row code one product row (parent row times column)
// per pair of a parent column and a linear parent row with a nonzero right-hand side
// holding at least two of the column's second-order partners.  0 at once when the model
// has no parent or the parent's instruction lists are not loaded; 2033 when the derived
// model has no row code, 2001, 2067 for a row with a two-operand-word operator, or the
// evaluator's error.
int lin_parent_hessian_patterns(KXmodel derived);
