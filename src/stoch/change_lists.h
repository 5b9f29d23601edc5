// Change lists: the outcomes of event-tree nodes collected as (index, value) pairs per
// kind of location and per core column, to be applied to a work model.
#pragma once

#include "kavor.h"

struct StocData;
struct StocStruct;
struct EventTree;

// Appends one change of stage s (block b, position p, location kind).
int sp_record_change(StocData *lists, const StocStruct *st, int s, int b, int kind, int p, double v);
// Records the outcomes of node k at its stage (once per node and stage).
int sp_record_node_outcomes(StocData *lists, const StocStruct *st, EventTree *tree, int k, double *prob);
// Empties the lists and records every node of scenario j's path.
int sp_scenario_changes(StocData *lists, const StocStruct *st, EventTree *tree, int j, double *prob);
// Empties the four kind lists and every column list.
void sp_clear_change_lists(StocData *lists);
