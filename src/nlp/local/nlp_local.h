// The local nonlinear solve: finite-difference gradients, the Jacobian installation,
// the crash start's statuses, the callbacks and the driver of one pass through the
// nonlinear-solver layer, and the local solve entry that KXoptimize calls.
#pragma once

#include "kavor.h"

// Partials of one function of the model by differences of the host's function routine.
// fPlus1 - 1 - base selects the function (-1 the objective, i row i); the listed columns
// (count entries, each a column index plus base) that occur nonlinearly in it get their
// partial in g[column]; other listed columns are left as they were.  x is moved one
// column at a time and put back.  Failed evaluations raise *errors; such a column keeps
// its old entry.
void nlp_fd_gradient(KXmodel model, int newPoint, int base, double *x, double *lower,
                     double *upper, double *g, int count, int *cols, int fPlus1, int *errors);

// Writes the gradients of the nonlinear objective and rows at x into the model's costs
// and nonlinear matrix coefficients (only for a model without loaded matrix entries;
// otherwise nothing happens).  dwork and iwork hold n entries each.  *errors receives the
// number of failed gradient evaluations; *maxDeriv and *bigCount (both may be null) the
// largest derivative magnitude and the number of derivatives above 1e-4.  Returns 0 or
// the code of the model editing or dimension query.
int nlp_install_jacobian(KXmodel model, double *x, int *errors, double *dwork, int *iwork,
                         double *maxDeriv, int *bigCount);

// Outcome of the crash start.
enum CrashStatus {
  CRASH_READY = 100,       // the LP was optimal / the point is ready
  CRASH_USABLE = 1,        // the LP stopped with a usable but unproven point
  CRASH_START_POINT = 2,   // the final check fell back to the start point
  CRASH_ITERATIONS = 3,    // iteration limit
  CRASH_UNBOUNDED = 4,
  CRASH_INFEASIBLE = 5,
  CRASH_FAILED = 6,        // failed, no result (also the value on entry)
  CRASH_MEMORY = 7,
  CRASH_INTERRUPT = 8,
  CRASH_TIME_LIMIT = 9
};

// The structure the crash start hands from its driver to its procedure.
struct CrashStructure {
  int nNonlinearRows;     // rows with at least one nonlinear entry
  int nNonlinearCols;     // columns with a nonzero mark
  unsigned char *marks;   // per column: 2 nonlinear in a row, 4 in the objective
};

// CrashStatus of an LP sub-solve from its error code and the model status it left.
void nlp_crash_map_status(int lpModelStatus, int lpError, int *status);

// Reduced costs of the fixed columns of a model with nonlinear terms (no quadratic ones)
// at the solution's point and duals, with the objective's and the nonlinear rows'
// partials: a solver or LP that saw those columns as constants leaves them out.
struct LpNlpSolution;
void nlp_fixed_column_reduced_costs(KXmodel model, LpNlpSolution *s);

// The crash start: prepares a start point by successive linearised LPs.  status
// receives a CrashStatus, verdict 1 when the crash start settled the solve, errorRow the
// row of an evaluation failure.
int nlp_crash_start(KXmodel model, int *status, int *verdict, int *errorRow, int pass);

// One pass of the local solve through the nonlinear-solver layer.  status receives 100
// or the crash start's status, verdict holds the pass number on entry and the crash
// start's verdict on return, errorRow its error row; best point (n values or null),
// best infeasibility and best objective are set on the first pass; useSaved suppresses
// the crash start and the warm start; *ready is set when the point went to the solver
// ready.  Returns 0 or an error code.
int nlp_conopt_solve(KXmodel model, int *status, int *verdict, int *errorRow, double *bestPoint,
                     double *bestInfeas, double *bestObj, int useSaved, int *ready);

// The local nonlinear solve of KXoptimize (the two ints are not used): up to
// max_local_passes passes, the best point kept, the final point checked.  status,
// verdict and errorRow hold what the last pass left there.  Returns 0 or an error code.
int nlp_solve_local(KXmodel model, int, int, int *status, int *verdict, int *errorRow);
