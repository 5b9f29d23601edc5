// Services shared by the scenario models, the wait-and-see pass and the deterministic
// equivalents: making a scenario current, restoring a stage's core values, finding a
// value in the number pool, and giving a model the options and callbacks of another.
#pragma once

#include "kavor.h"

struct StocStruct;
struct EventTree;

// Makes every node of scenario j's path current; prob (may be null) gets its probability.
int spc_set_scenario(StocStruct *st, EventTree *tree, int j, double *prob);
// Writes the core value back into every stochastic element of stage s; no node is
// current at s afterwards and no scenario is current.
int spc_reset_stage_values(StocStruct *st, int s);
// Pool index of v (main part first); 2320 and -1 when v is in neither part.
int spc_pool_index(const StocStruct *st, double v, int *index);
void spc_copy_model_options(KXmodel dst, KXmodel src);
int spc_copy_callbacks(KXmodel dst, KXmodel src);
