// Services of later parts of the stochastic solver, in the form the loading code
// needs them now (the source-text export, the sampled copies).
#pragma once

#include "kavor.h"
#include "stoch/scenario_model.h"
#include "stoch/stoc_services.h"

struct StocStruct;
struct EventTree;
struct StocData;

// True when structure is the stochastic structure of the model's record or of one of
// its sampled copies.
bool sp_is_model_structure(KXmodel model, const void *structure);
