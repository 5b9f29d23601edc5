// Start points through presolve: a point of the full model carried forward through the
// undo stack into a point of the reduced model.
#pragma once

#include "kavor.h"
#include "presolve/presolve_record.h"

// Maps the full model's start point x0 (nCols values) into xOut (nReducedCols values):
// appended slack columns take the values their rows imply (rowSlack: per row, b minus
// the row's activity at x0), merged parallel columns are folded together and the
// column map picks the reduced model's columns.  intWork holds intWorkLen record end
// positions ((intTop + 2) / 2 always suffice); realWork nCols + slackCount doubles.
// *countOut receives the number of records walked.  1 on success, 0 when intWork is
// too short, the stack cannot be read, or it holds no column map while the
// reduced model's column count differs (xOut undefined).
int pre_map_start_point(const PresolveRecord *record, double *xOut, const double *x0,
                        const double *rowSlack, int *intWork, int intWorkLen, double *realWork,
                        int *countOut);

// Int and real lengths of the LP/NLP undo record whose last int sits at pos - 1 on the
// int stack s; false when it cannot be read or its type is not one of LP/NLP presolve.
bool pre_record_lengths(const int *s, int pos, int *ni, int *nr);

// Maps model's start point x0 into xOut (record->nReducedCols values) through the
// model's presolve record: the row slacks at x0 are computed here.  False when the
// rows cannot be evaluated, the record cannot be read or memory runs out.
bool pre_map_model_start_point(KXmodel model, const PresolveRecord *record, const double *x0,
                               double *xOut);
