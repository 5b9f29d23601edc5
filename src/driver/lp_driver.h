// The LP driver: one linear model (as loaded, or a reduced model of presolve) solved by
// one method, with the library's simplex (fresh, warm-started from the solution
// record's basis, or re-optimised from the kept simplex work), the interior-point
// bridge, or an installed external simplex engine.
#pragma once

#include "kavor.h"

// Solves the model by method (KX_METHOD_*); returns 0 or an error code.
int opt_lp_driver(KXmodel model, int method);

// Loads the solution record's basis into the simplex work (built first when missing).
// Returns 0 (also when the basis does not fit the row count: the solver memory is then
// released and the next run starts cold), 2001, or 2015 for a status that is not a
// basis status.
int opt_spx_warm_start(KXmodel model);

// External engine: creates and loads the model's data and hands it the parameters
// (nothing when the data exists); 0 or the engine's error.
int opt_ext_setup(KXmodel model);
// Runs the external engine by effective method m and reads its solution back; the
// result is also stored in nLastError.
int opt_ext_solve(KXmodel model, int method);
// Progress function registered with the engine; data is the int stop flag (1 time
// limit, -1 stop request).  Returns the dispatcher's answer.
int opt_ext_progress_cb(KXmodel model, int location, void *data, void *solverTask);
// Text stream registered with the engine; handle is the model.
void opt_ext_log_cb(void *handle, const char *text);

// Start preparation of a run: keeps the work for a re-optimisation, discards it on a
// restart request, or warm-starts from the solution record's basis (external engine
// when external is nonzero).  Returns 0, or the external engine's set-up error.
int opt_prepare_start(KXmodel model, int external);
// One run of the library's simplex by method (1 primal, 2 dual): from scratch when
// the model keeps no work, else a re-optimisation from it.  0 or an error code.
int opt_spx_run(KXmodel model, int method);
