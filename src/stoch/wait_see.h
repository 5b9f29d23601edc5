// The benchmark solve and the wait-and-see pass: single-scenario models solved in one
// work model that moves from scenario to scenario by its differences.
#pragma once

#include "kavor.h"

struct StocData;

// One scenario solve result of the wait-and-see pass.
struct ScenarioObjective {
  double obj;
  int status;
  int scenario;
  double prob;
};

int spc_solve_benchmark(StocData *s, int code);
int spc_solve_wait_see(StocData *s);
// Creates and loads the work model (scenario j, special codes allowed), or moves an
// existing one to scenario j >= 0 (2030 for a special code).
int spc_make_scenario_model(StocData *s, KXmodel *work, int j, double *prob);
// Restores the stages marked in node_work2 to core values and applies the lists.
int spc_apply_scenario_delta(StocData *lists, const StocData *s, KXmodel work);
// Solves the work model within the iteration and time budget of the record; a budget
// already spent returns 2016 or 2017 with status 12 and no solve.
int spc_solve_submodel(StocData *s, KXmodel work, int code, int *status, int *iters, double *obj,
                       double *pfeas, double *x);
int spc_get_first_stage_bounds(StocData *s, KXmodel work, double *lb, double *ub);
int spc_get_benchmark_first_stage(StocData *s, int *cols, double *vals, int *n);
void spc_report_sorted_objectives(StocData *s, int n);
