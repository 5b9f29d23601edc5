// The crash start's routines: the LP sub-solve of the working model, the point repair
// and infeasibility reduction, the linearised-LP step, the outer procedure of the
// linearisation road, the triangular assignment with its back-substitution, and the
// driver's elastic columns.  They work on the model in place while the crash start
// holds it in its working form (elastic columns appended after the model's own).
#pragma once

#include "kavor.h"
#include "nlp/local/nlp_local.h"

// Violation of a residual r (activity minus right-hand side) of a row of type t.
inline double crash_violation(char t, double r) {
  switch (t) {
    case 'E': return r < 0.0 ? -r : r;
    case 'L': return r > 0.0 ? r : 0.0;
    case 'G': return r < 0.0 ? -r : 0.0;
    default: return 0.0;
  }
}

// -1 when the model maximises (KX_IPARAM_OBJSENSE -1), else +1.
double crash_sense(KXmodel model);

// LP sub-solve (lp_subsolve.cpp).  Solves the working model as the LP of its stored
// matrix: linearize >= 1 installs the Jacobian at x first and cleans the nonlinear
// slots, -1 cleans only, other values neither; phase1 holds the costs of the first
// n-k columns at 0 during the solve.  Every parameter it changes is put back.
// *lpStatus receives the LP's model status, 14 when none was read.  0 or an error code
// (2019 and 2021 of the LP count as success).
int nlp_crash_lp_solve(KXmodel model, int *lpStatus, int linearize, int k, const double *x,
                       int *iwork, double *rwork, int freeI, int freeR, int phase1);

// Point repair (repair.cpp): moves single columns until the entries whose evaluation
// failed (W > 0; index 0 the objective, i+1 row i) evaluate again.  W and V hold m+1
// doubles; null W takes W and V from work.  *nErr receives the entries still failing.
// Returns 0, or 2015 when the integer area is below m.
int nlp_crash_repair_errors(KXmodel model, int k, double *x, const double *lb,
                            const double *ub, int tries, int *nErr, double *W, double *V,
                            double *work, int *iwork, int freeI, int freeR,
                            const CrashStructure *structure);
// Infeasibility reduction (repair.cpp): coordinate moves on the columns of strongly
// violated rows; r (m residuals, activity minus right-hand side) follows the accepted
// moves and *sumInf receives their total violation.  rec holds freeR doubles, iwork
// freeI ints, E m doubles.  0, 2001, 2015 (work areas below 2m doubles or 3m ints),
// 2017 or 2023.
int nlp_crash_kill_infeas(KXmodel model, int k, double *x, const double *lb, const double *ub,
                          int tries, double *r, double *E, double *rec, int *iwork, int freeI,
                          int freeR, double *sumInf, const CrashStructure *structure,
                          int attempt);

// Linearised-LP step (linlp_step.cpp).  One step from the point x of the outer
// procedure; see the file for its arguments.  0 or an error code (2015 when the work
// areas are below their sizes: 2m+1+5n doubles, n+max(m,n) ints).
int nlp_crash_linlp_step(KXmodel model, int k, double *x, const double *lb, const double *ub,
                         int *status, int *nErr, double *r, double *sumInf, double *merit,
                         int meritMode, int tries, double *pen, double big, double *rbuf,
                         int *ibuf, int nnzrbuf, int nnzibuf, const CrashStructure *structure,
                         int attempt, int phase1);
// Bounds of every column from lo/up (clamp: beyond 1e16 infinite, else within 1e11).
int nlp_crash_set_bounds(KXmodel model, const double *lo, const double *up, int clamp);
// Right-hand sides of the linear inequality rows moved by -delta.
void nlp_crash_shift_rhs(KXmodel model, double delta);
// Costs of the last k columns to |w| in the model's sense.  0 or 2001.
int nlp_crash_set_elastic_costs(KXmodel model, int k, double w);

// Outer procedure (procedure.cpp) of the linearisation road.
int nlp_crash_procedure(KXmodel model, int k, int *status, double w, double big, double *r,
                        double *x, double *l, double *u, double *rwork, int nRwork,
                        int *iwork, int nIwork, double *P, const CrashStructure *structure,
                        int pass, int phase1);
// Residuals (r[0] objective, r[i+1] row i), infeasibility S and error marker E of x.
int nlp_point_merit(KXmodel model, int k, double *r, double t, double *S, int *E,
                    const double *x);

// Triangular assignment (triangular.cpp).
int mark_nlp(KXmodel model, unsigned char *marks, int *nNonlinearCols, int *nNonlinearRows,
             int *objList, int objCapacity);
int nlp_triangular_assign(KXmodel model, int leaveOut, int *count, int *order, int *rowCol,
                          int *colState, int *roadFlag, int *work,
                          const CrashStructure *structure);
void nlp_reset_nonlinear_coefs(KXmodel model);
int nlp_back_substitute(KXmodel model, double *rho, double *x, const int *order, int count,
                        int *outcome, const int *rowCol);
void nlp_clear_assigned_rows(int count, const int *order, double *duals, double *slacks);

// Elastic columns and the start point (crash_start.cpp).
int nlp_add_elastic_columns(KXmodel model, double weight, int *count);
int nlp_remove_elastic_columns(KXmodel model, int count);
void nlp_restore_start_point(KXmodel model, double **saved, int *detached, int savedCapacity);
