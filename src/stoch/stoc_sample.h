// Sampling the event tree of a stochastic program into a sampled copy.
#pragma once

#include "kavor.h"

struct StocData;
struct StocEvent;

// Creates and generates the sample of one event (sizes from the record's sample
// sizes, the event's generator or the record's).  2370 when it already has points.
int spc_make_spar_sample(StocData *s, StocEvent *e);
// Builds the sampled copy from the record's sample sizes; on failure no copy is kept
// and the events hold no points.
int spc_sample_tree(StocData *s);
// Drops the points of every event's sample (after a failed run).
void spc_clear_event_samples(StocData *s);
// Index of the stochastic parameter that event e is, for a correlation target: the
// parameter index of an instruction-list parameter, else the event's place in the
// stage-sorted event list.
int spc_event_param_index(const StocData *s, int e);
// Public (row, column) of an element location in the model's own numbering; an
// instruction parameter gives its program's row (or -4) and the parameter index.
int spc_element_coords(const StocData *s, int block, int pos, int kind, int *row, int *col);
// The sample of stochastic parameter k (null when it has none yet).
KXsamp spc_param_sample(const StocData *s, int k);
