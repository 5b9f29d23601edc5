// The per-model data of the environment's external LP solver.
#pragma once

#include "kavor.h"

// The model's per-model data, made with the record's createTask when the model has
// none yet.  Null when no solver is installed (*error 2009) or when createTask fails
// (*error its code, or 2001 when it gave no data and no code).
void *opt_ext_task(KXmodel model, int *error);
// Releases the model's per-model data through the installed record and clears it.
void opt_ext_release_task(KXmodel model);
