// The kept simplex context of a model (pSimplexWork), used to re-optimise after
// edits.
#pragma once

// The limits and tolerances below are the work's own copies of model parameters:
// setting one of those parameters on a model that keeps a work context writes the
// new value through to it, so that a re-optimisation from the kept work honours it.
struct SimplexWork {
  int nIterLimit;     // KX_IPARAM_LP_ITRLMT / KX_DPARAM_LP_ITRLMT; 2147483647 for none
  double dTimeLimit;  // the two SOLVER_TIMLMT parameters, seconds; -1 for none
  double dCutoff;     // KX_DPARAM_SOLVER_CUTOFFVAL
  int nUseCutoff;     // KX_IPARAM_SOLVER_USECUTOFFVAL: 1 while the cutoff is active
  double dFeasTol;    // KX_DPARAM_SOLVER_FEASTOL, clamped to [1e-11, 1e-4]
  double dOptTol;     // KX_DPARAM_SOLVER_OPTTOL, clamped to [1e-11, 1e-4]
};

// Frees the work and everything it owns; the caller clears the model's pointer.
void spx_free_work(SimplexWork *work);

// Internal status of the work: 1 running, 2 optimal, 3 infeasible, 4 infeasible or
// unbounded, 5 unbounded, 6 iteration limit, 7 numerical trouble, 8 time limit,
// 9 interrupt, 10 cutoff; 0 for a null work.  Statuses 2 to 5 leave a usable basis.
int spx_work_status(const SimplexWork *work);
