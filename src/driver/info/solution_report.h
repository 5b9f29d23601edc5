// Reports written through the model's log after a solve: the solution statistics of a
// host-level KXoptimize and the summary of an integer or global solve.
#pragma once

#include "kavor.h"

// The solution statistics block: method, time, refactorisations, iterations, statuses,
// objectives, gap and infeasibilities, then one line on the model status.  Runs only on
// a host-level model with a log function and an LP or NLP print level above 0.  Returns
// 0, or 2015 after the error line when a figure could not be read.
int opt_report_solution_stats(KXmodel model);

// The summary of an integer or global solve: a verdict line from the MIP status, then
// objective, bound, infeasibilities, iteration, LP and branch counts and the total time.
// Runs only on a host-level model with a log function.  Returns 0, or 2015 after the
// error line when a figure could not be read.
int opt_report_solve_summary(KXmodel model);
