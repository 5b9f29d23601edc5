// The IUS finder: the irreducible unbounded set of columns of a model whose last solve
// ended unbounded.  KXfindIUS (ius_find.cpp) prepares the model and runs
// ius_run_analysis, which takes the candidates from the primal simplex ray of a pure
// LP (ius_ray.cpp) or tests the columns one at a time (ius_deletion.cpp).
#pragma once

#include "iis/iis_work.h"

struct IusResult;

// The analysis of the model as it stands, summary and closing poll included; the IUS
// record must exist.  0 or an error code.
int ius_run_analysis(KXmodel model, int nLevel);

// The candidates of the ray of the model's primal simplex solve; with bit 8 of the
// IUS level each is tested by fixing it at zero.  Every column keeps its bounds.
int ius_from_simplex_ray(KXmodel model, int *n_suf_cols, int *n_ius_cols, int *cols, void *reserved);

// Fixes the columns at zero one at a time and keeps those without which the model is
// no longer unbounded.  Every column has its bounds back when it returns.  The code
// of the last sub-solve; 2015 for a refused bound change or an undecided sub-solve.
int ius_deletion_filter(KXmodel model, IisWork *w, int *n_suf_cols, int *n_ius_cols, int *cols);

// One solve of the model with the run's budgets; the status is left in last_status.
int ius_solve_subproblem(KXmodel model, IisWork *w);

// One line of the IUS trace table, at most one per 0.85 seconds unless forced.
void ius_trace_line(KXmodel model, IisWork *w, int location, const int *n_ius_cols,
                    const int *n_suf_cols, int to_test, const char *tag, int force);
