// Relaxation budgets and method fallbacks: the optimiser call of one pass of the node
// relaxation solve with the time and iteration budgets measured against the run's
// first relaxation, and the hand-over of a solve that ran out of its budget.
#pragma once

#include "mip/bb_context.h"

struct RelaxBudget {
  // Given by the relaxation solve for the pass.
  int pass;
  int barrierAllowed;
  long long rowsTotal;     // model rows plus pool rows
  double passTimeLimit;    // KX_DPARAM_SOLVER_TIMLMT of the pass; negative none
  int lpIterLimit;         // the caller's simplex limit; negative none
  double callIterLimit;    // the call's own LP iteration limit
  int mode;
  double timeLimit;
  bool firstCall;          // the run's first relaxation solve
  // Kept across the passes of the call.
  int m;                   // method, changed by a fallback or the concurrent optimiser
  int useBarrier;
  bool durationPending;
  TimeStamp attemptStart;
  // Results of the pass.
  int itrKind;             // 0 none, 1 first relaxation, 2 from its iterations, 3 the caller's
  int shortened;           // 1 time budget, 2 hand-over on running out of time
  int concurrent;          // the concurrent optimiser ran: the call ends after this pass
};

// Sets the pass's budgets, calls the optimiser and applies the fallback; the
// optimiser's code of the call that decides the pass.
int bnb_relax_budget_pass(BnbContext *ctx, RelaxBudget *b);
