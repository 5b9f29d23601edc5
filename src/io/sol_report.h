// Solution report and the short solution file.
#pragma once

#include "kavor.h"

// Writes the solution report of the LP/NLP solution (type 0), the integer solution
// (type 1) or the barrier solution (type 2).  0 or an error code.
int sol_write_report(KXmodel model, const char *fileName, int type);

// Writes the short solution file: banner by status (1 optimal, 2 infeasible,
// 3 unbounded, other plain), problem name, objective value and one line per column.
// lower/upper may be null for the model's bounds; `unused` is not read.  With
// integer set the kind word is "MIP", else "LP".
int sol_write_mps_solution(KXmodel model, const char *fileName, const double *values,
                           double objective, int status, const void *unused,
                           const double *lower, const double *upper, int integer);

// Row slacks (right-hand side minus activity) at the integer solution; 2009 when the
// model has no integer solution with status 1, 5 or 8.
int sol_get_mip_slacks(KXmodel model, double *padSlack);
