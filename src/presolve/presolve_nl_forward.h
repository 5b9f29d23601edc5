// Evaluation of a reduced nonlinear model through its full model: the reduced point
// expanded into a full point by replaying the undo stack.
#pragma once

#include "kavor.h"
#include "presolve/presolve_record.h"

// Expands reducedPoint (nReducedCols values) and reducedRowValues (the reduced rows'
// b minus activity) into fullPoint (nCols values) and fullRowValues (nRows values),
// walking the undo stack from the newest record; appended slack columns take their
// values in the record's slackValues.  1 when expanded, 0 at a record that is not of
// LP/NLP presolve (the point is then expanded as far as the walk got).
int pre_expand_point(PresolveRecord *record, KXmodel fullModel, double *fullPoint,
                     double *fullRowValues, const double *reducedPoint,
                     const double *reducedRowValues);
