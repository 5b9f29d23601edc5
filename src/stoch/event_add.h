// Adding stochastic events, explicit scenarios and chance constraints to a model's
// stochastic data.
#pragma once

#include "kavor.h"

struct StocStruct;
struct EventTree;
struct StocData;

int sp_read_discrete_indep(StocStruct *st, EventTree *tree, int iRow, int jCol, int iStv, int n,
                           const double *probs, const double *values, int rule);
int sp_read_param_indep(StocStruct *st, EventTree *tree, int iRow, int jCol, int iStv, int code,
                        int nParams, const double *params, int rule);
int spc_add_block_event(StocStruct *st, EventTree *tree, int stage, int nRealz, const double *probs,
                        const int *starts, const int *rows, const int *cols, const int *stvs,
                        const double *values, int rule);
int sp_add_scenario_entry(StocStruct *st, EventTree *tree, int j, int parent, int stage, double prob,
                          int n, const int *rows, const int *cols, const int *stvs,
                          const double *values, int rule);
int spc_add_chance_constraint(StocData *s, int sense, int n, const int *rows, double prob, int type);
// Declares row i's right-hand side a one-outcome BLOCKS event of stage s.
int sp_add_row_rhs_event(KXmodel model, int s, int i);

// Adds a copy of an event of another record with the same stage structure: its stored
// locations are turned back into public ones and added through the adders.
struct StocEvent;
int spc_copy_event(StocStruct *st, EventTree *tree, const StocEvent *ev);

// Shared checks of the adders.
// 0 when the structure can take events (stages set, core set up), else 2309.
int sp_adder_ready(const StocStruct *st);
// True when no probability is negative and they add up to a value strictly between
// 0.999 and 1.001.
bool sp_prob_sum_ok(const double *probs, int n, double *sum);
// Room for one more event: the capacity starts at 100 and grows by step.  0 or 2001.
int sp_reserve_event(EventTree *tree, int step);
// Removes the events added after the first `keep` (a failed add of several).
void sp_drop_events_from(EventTree *tree, int keep);
