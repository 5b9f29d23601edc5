// Operations on the event tree: sizing and building it, decoding nodes into event
// outcomes, node and scenario probabilities, scenario groups, and making a node's
// outcomes the current values of the stage blocks.
#pragma once

#include "kavor.h"

struct StocStruct;
struct EventTree;
struct StocData;
struct ScenarioTable;
struct StocEvent;

// Sizes the tree: per-stage node counts and begins, statistics; sets the initialised
// flag (and the too-large flag when continuous events exist).
int spc_init_event_tree(StocData *s);
// Builds children, parents, scenario groups and probabilities; sets the built flag.
int spc_build_event_tree(StocData *s);
// Level arrays of the explicit-scenario table, node probabilities normalised per level.
int spc_explicit_tree_levels(StocStruct *st, EventTree *tree);
// Turns every modification rule into plain replacement values.
int spc_resolve_modify_rules(StocStruct *st, EventTree *tree);
// The scenario after j in j's group of stage s.
int spc_scenario_group_next(StocData *s, int j, int stage, int *next);

// Stage of node k: -1 (and 0) for k < 0, 2015 beyond the last node.
int sp_node_stage(const StocStruct *st, const EventTree *tree, int k, int *stage);
// Decodes node k into tree->digits: *stage its stage, *m the number of events taking
// part (events of stages up to the node's), digit m the explicit-tree position.
int sp_decode_node(const StocStruct *st, EventTree *tree, int k, int *stage, int *m);
// Probability of node k without touching the data.
int sp_node_probability(const StocStruct *st, EventTree *tree, int k, double *prob);
// Makes node k current at its stage; prob (may be null) gets its probability.
int sp_set_node_outcomes(StocStruct *st, EventTree *tree, int k, double *prob);
int sp_apply_event_outcome(StocStruct *st, int s, const StocEvent *ev, int o, double *prob);
int sp_apply_explicit_node(StocStruct *st, int s, const ScenarioTable *table, int p, double *prob);
// Writes value v to the element (block b, position p, kind) of stage s with the
// consistency checks of the outcome writers (an instruction operand must belong to s).
int sp_write_stoc_value(StocStruct *st, int s, int b, int p, int kind, double v);

// Path of scenario j in tree->path (leaf first), cached by path_scen.  2009 without node
// arrays, 2012 for j outside the scenarios, 2015 for a path of the wrong length.
int sp_scenario_path(const StocStruct *st, EventTree *tree, int j);
// Node of scenario j at stage s, following parents from the leaf; -1 when none.
int sp_scenario_node_at(const StocStruct *st, const EventTree *tree, int j, int s);
// Number of scenarios (leaves), 0 before the tree is sized.
int sp_scenario_count(const StocStruct *st, const EventTree *tree);
// A consistency line of the outcome writers, sent to the record's log relay.
void sp_log_consistency(StocData *s, const char *line);
