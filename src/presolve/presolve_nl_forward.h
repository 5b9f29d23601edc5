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

// Function and first-derivative callback of a reduced nonlinear model: the reduced
// point is expanded into a point of the full model and the full model's own function
// callback evaluates there; rows and columns are mapped both ways.  Arguments as the
// combined evaluator of KXsetFDECallback.
int pre_fde_forward(KXmodel R, void *data, int base, int row, int mode, double *x,
                    int newPoint, int *cols, int count, double *value, double *jac,
                    int *errors);
// Second-derivative callback of a reduced nonlinear model, forwarded the same way:
// the point and the direction are carried into full columns.
int pre_hess_forward(KXmodel R, void *data, int row, double *x, double *dir, double *arg1,
                     double *arg2, int newPoint, int count, int *cols, double *out);

// The two forwarders with the undo stack read as LP presolve's (mipStack 0) or as MIP
// presolve's (mipStack 1: the point goes through the MIP postsolve, and an error code
// left in the full model moves to the reduced model).
int pre_fde_forward_through(KXmodel R, void *data, int base, int row, int mode, double *x,
                            int newPoint, int *cols, int count, double *value, double *jac,
                            int *errors, int mipStack);
int pre_hess_forward_through(KXmodel R, void *data, int row, double *x, double *dir,
                             double *arg1, double *arg2, int newPoint, int count, int *cols,
                             double *out, int mipStack);

// The two forwarders with the full model F and its record given (data is F's own
// callback data); the ones above find F through R and the record through F.
int pre_fde_forward_record(KXmodel R, KXmodel F, PresolveRecord *rec, void *data, int base, int row, int mode,
                           double *x, int newPoint, int *cols, int count, double *value, double *jac, int *errors,
                           int mipStack);
int pre_hess_forward_record(KXmodel R, KXmodel F, PresolveRecord *rec, void *data, int row, double *x, double *dir,
                            double *arg1, double *arg2, int newPoint, int count, int *cols, double *out,
                            int mipStack);

// The record's work blocks and maps for forwarding onto R (as below, without the
// callbacks): 1 when set up, 0 when the models need none, 2001 when memory runs out.
int pre_nl_forward_setup(PresolveRecord *record, KXmodel model, KXmodel R,
                         const int *colMap, int newCols, const int *rowMap, int nRows);
// Sets up forwarding on R, the reduced model of `model`: the work blocks and maps of
// the record (colMap: reduced column -> full column, rowMap: full row -> reduced row or
// -1) and the two callbacks.  Does nothing unless the model has nonlinear data and a
// function callback and R has a nonlinear pattern.  0, or 2001 when memory runs out.
int pre_nl_forward_install(PresolveRecord *record, KXmodel model, KXmodel R,
                           const int *colMap, int newCols, const int *rowMap, int nRows);
