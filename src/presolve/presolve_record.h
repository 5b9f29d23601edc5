// The postsolve record of a presolve run: the undo stack (an int and a double stack on
// which every reduction pushes its undo record, the record's type code being its last
// int) and what postsolve needs besides it.
#pragma once

#include "kavor.h"

struct PresolveRecord {
  int *intStack;
  int intCapacity;
  int intTop;
  double *realStack;
  int realCapacity;
  int realTop;
  int *nlRowCount;      // per row, live nonlinear columns (driver workspace, not owned)
  int *nlScratch;       // not owned
  KXmodel model;        // the full model
  int nCols;            // columns of the full model
  int nReducedCols;     // columns of the reduced model
  int nReducedRows;     // rows of the reduced model when its forwarders were set up
  int nRows;            // rows of the full model
  double presolvedObj;  // objective value when presolve removed everything
  double *slackValues;  // 2*slackCount: values of appended slack columns, then their dj
  int *slackBasis;      // slackCount statuses of those columns
  int slackCount;
  double *nlFullPoint;
  double *nlHessDir;
  int *nlRowMap;
  int *nlColMap;
  int *nlColList;
  double *nlDeriv;
  void *nlHessArg1;
  void *nlHessArg2;
  double *nlLastPoint;
  double *nlLastDir;
  int basisWanted;      // postsolve rebuilds basis statuses
  int driverMode;
  int presolveStatus;
  int presolveLevel;
  double objSense;      // +1 minimise, -1 maximise
  int linearPath;
  int nonlinearPath;
  unsigned *touchedCols;
};

// Allocates both stacks with n entries (nothing for n <= 0) and resets the stack and
// slack fields.  1, or 0 when memory runs out (the record is then zeroed).
int pre_record_init(PresolveRecord *record, int n);
// Reserves n entries on top of a stack; null when it cannot grow (record unchanged).
int *pre_stack_push_ints(PresolveRecord *record, int n);
double *pre_stack_push_reals(PresolveRecord *record, int n);
// Shrinks a stack to exactly n entries when n exceeds its top; 1, or 0 on failure.
int pre_stack_trim_ints(PresolveRecord *record, int n);
int pre_stack_trim_reals(PresolveRecord *record, int n);
// Frees everything the record owns and zeroes it; the caller frees the record itself.
void pre_record_free(PresolveRecord *record);
