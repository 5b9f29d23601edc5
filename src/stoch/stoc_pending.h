// Services of later parts of the stochastic solver, in the form the loading code
// needs them now.
#pragma once

#include "kavor.h"

struct StocStruct;
struct EventTree;
struct StocData;

// Per-stage arrays of the event tree that are still missing (path, per-stage counts,
// last-stage flags), then the source-text export.  0 or 2001.
int spc_init_stage_arrays(StocStruct *st, EventTree *tree);
// Writes the recorded value of every mapped stochastic element into the model, one
// modify call per element.  rowPos and colPos, when given, turn the core's numbering
// into the model's (a permuted copy).  2010 for a null structure, 2015 for a bad code.
int spc_apply_spar_core_values(StocStruct *st, KXmodel model, const int *rowPos = nullptr,
                               const int *colPos = nullptr);
// Source text that rebuilds the program: not written by this build.  0.
int sp_export_c_source(StocData *s, int which);
// Loads scenario j of the record into the empty model.  Only the probe scenario (-4,
// the values currently bound) of an instruction-list core is available yet; others
// give 2029.
int spc_load_scenario_model(StocData *s, KXmodel model, int j, int withNames, double *prob);
// True when structure is the stochastic structure of the model's record or of one of
// its sampled copies.
bool sp_is_model_structure(KXmodel model, const void *structure);
