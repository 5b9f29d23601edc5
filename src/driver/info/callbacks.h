// Callback registration and the queries that callbacks make while a solve runs.
#pragma once

#include "kavor.h"

// The combined evaluator that KXsetFuncalc installs in pfFuncEval: values from the
// model's per-row function callback, partials from its gradient callbacks where they
// cover the row, else from the difference routine.  Arguments as the combined
// evaluator of KXsetFDECallback; failures are counted in *errors; returns 0.
int nlp_funcalc_adapter(KXmodel model, void *data, int base, int row, int mode, double *x,
                        int newPoint, int *cols, int count, double *value, double *jac,
                        int *errors);

// The current-progress items (1700 to 1712) from the stored records only: the first
// of the global, integer, multistart, IIS and IUS records that exists picks the
// mapping; other items are passed to KXgetInfo.
int opt_get_cur_progress_info(KXmodel model, int item, void *result);
