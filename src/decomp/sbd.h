// The stage-block decomposition front end of KXsolveSBD and the copy of a stochastic
// solve's results back into a model's solution records.
#pragma once

#include "kavor.h"

struct StocData;

// The stochastic solver's calls that the front end makes: the defaults are the
// library's own; tests pass their own.
struct SbdStocCalls {
  int (*load_stage_data)(KXmodel, int nStages, const int *rowStage, const int *colStage);
  int (*load_stoc_par_data)(KXmodel, const int *stages, const double *values);
  int (*add_row_rhs_event)(KXmodel, int stage, int row);
  int (*solve_sp)(KXmodel, int *status);
  int (*get_stoc_info)(KXmodel, int item, int stage, void *value);
  int (*scenario_primal)(KXmodel, int scenario, double *x, double *objective);
  int (*scenario_slacks)(KXmodel, int scenario, double *s);
  int (*scenario_dual)(KXmodel, int scenario, double *y);
  int (*scenario_redcost)(KXmodel, int scenario, double *dj);
  int (*solve_staged)(StocData *options, KXmodel, int nStages, const int *rowStage, const int *colStage,
                      int *status);
};
const SbdStocCalls &dec_sbd_default_calls();

// Copies scenario 0 of the model's stochastic solve into its LP or MIP solution record
// (by whether the model has integer columns); with an accumulator, the solve counters
// of the model's stochastic data are added to it.  0 or the first error.
int dec_sbd_copy_solution(KXmodel model, int status, StocData *accumulator);
int dec_sbd_copy_solution_with(const SbdStocCalls &calls, KXmodel model, int status, StocData *accumulator);

int dec_sbd_two_stage_mip(const SbdStocCalls &calls, KXmodel model, int nStages, int *status);
int dec_sbd_block_staged(const SbdStocCalls &calls, KXmodel model, int nStages, int *status);
int dec_solve_sbd_with(const SbdStocCalls &calls, KXmodel model, int nStages, const int *rowStage,
                       const int *colStage, int *status);
