// Release of a model's stochastic record, for the model's own release paths.
#pragma once

#include "kavor.h"

// Frees the model's StocData with everything it owns (its sampled copy first) and
// clears the pointer; a model without one is accepted.
void sp_free_model_record(KXmodel model);
// Resets the record's scenario-name hash, keeping the record.
void sp_free_stoc_hashes(KXmodel model);
