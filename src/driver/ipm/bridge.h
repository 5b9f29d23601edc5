// Room: the interior-point road: the bridge to the interior-point layer, its simplex
// engine, cone recognition, the convexity check and the quadratic path.
//
// The bridge between models and the interior-point layer (platform/msk): one task per
// solve, the model's data and options handed over, solutions and statuses read back.
#pragma once

#include "kavor.h"
#include "platform/msk/msk.h"

// Solves the model by the interior-point layer and stores the results in its solution
// record; 0 or an error code, also left in nLastError.  With
// KX_IPARAM_IPM_CHECK_CONVEXITY negative only the convexity of the quadratic terms is
// checked (0 or 2018).
int opt_mosek_optimize(KXmodel model, int printLevel, int presolveLevel);
// Live value of a progress item while a solve runs (from inside a progress callback).
int opt_mosek_callback_info(KXmodel model, int location, int item, void *result);
// Response code of the layer to KXERR_* (0 for codes without a mapping).
int opt_mosek_result_code(int response);
// Hands a basis to a task as its starting basis; work holds nCons + nVars ints.
int opt_mosek_put_start_basis(KXmodel model, MSKtask_t task, const int *colStatus,
                              const int *rowStatus, int *work);
// Layer bound key of a column with bounds l, u (1e30 is infinite).
int opt_mosek_bound_key(double l, double u);
// Layer bound key and bounds of a row of the given type ('L', 'G', 'E', else free).
void opt_mosek_row_bounds(char type, double b, int *key, double *lo, double *up);
// Whether a row of the model is met by no finite point (mdl_row_at_infinity -1).
bool opt_mosek_row_never_met(KXmodel model);
// What the progress relay gets from a solve: the model, and how the solve was asked to
// stop (0 not, 1 time limit reached, -1 stop requested).
struct ProgressContext {
  KXmodel model;
  int stop;
};
// Functions registered with the layer (the progress relay's context is a ProgressContext).
void opt_mosek_log_relay(void *model, const char *text);
int opt_mosek_progress_relay(MSKtask_t task, void *context, int callbackCode);
void opt_mosek_fatal_exit(void *model, const char *file, int line, const char *message);
