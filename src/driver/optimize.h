// Room: the solve driver: KXoptimize and its roads, scaling, checks, external LP
// solvers and the log relay (information, interior point and analysis have rooms below).
//
// The continuous solve entry point's own roads: the evaluation of models without rows
// or columns, and the LP road with presolve, postsolve and the re-solve of the full
// model.
#pragma once

#include "kavor.h"

// Solves a model that has no columns, or columns but no rows, without a solver, and
// makes the end-of-stage progress call.  Returns 0, 2007 (objective sense neither
// KX_MIN nor KX_MAX), 2023 (the progress callback asked to stop) or the error of making
// the solution record.
int opt_eval_trivial(KXmodel model);

// The verdict on a model with a column that can take no value (opt_column_without_value)
// or a row that no finite point meets: infeasible, without a solver.  The column and row
// values are not a point of the model.  Makes the end-of-stage progress call like
// opt_eval_trivial and returns 0, 2023 or the error of making the solution record.
int opt_eval_column_without_value(KXmodel model);

// The LP road: presolve when KX_IPARAM_LP_PRELEVEL asks for it (or reuse of a kept
// reduced model), the LP driver on the reduced or the full model, postsolve, and a
// re-solve of the full model by primal simplex when the postsolved solution is not
// feasible or KX_IPARAM_SOLVER_IUSOL asks for one.  Returns 0 or an error code.
int opt_solve_lp(KXmodel model, int method);

// Hands the model's solve state to its presolved model R (none: presolve solved the
// whole model) before R is solved: R gets a solution record when it has none, the
// iteration sums, solve start and statuses of the model's record, the model's current
// progress callback and log hooks, and a cleared last error.  The model's kept simplex
// work and external-solver task go, since a reduced solve does not re-optimise from
// them.  0 or the error of making R's record.
int opt_hand_to_reduced(KXmodel model, KXmodel R);

// The model has a nonlinear pattern (rows or objective).
bool opt_has_nonlinear(KXmodel model);
// KX_IPARAM_NLP_SOLVE_AS_LP of the model (0 without nonlinear options).
int opt_solve_as_lp(KXmodel model);

// A driver message to the model's log relay, only at LP print level 1 and above.
void opt_log_text(KXmodel model, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Start of a solve-type call: the edit scratch (paiWork3) goes, and the model must
// hold data.  0 with the last error cleared, or 2002 recorded as the last error.
int opt_begin_solve_call(KXmodel model);
