// The event tree of a model's stochastic data: the events as added, and the scenario
// tree as integer arrays (a node is an integer numbered stage by stage).
#pragma once

#include "kavor.h"
#include "stoch/stoc_events.h"

struct StocData;

struct EventTree {
  int tflags;  // 0x1000: making a node current does not restore its stage first
  int nevents;
  StocEvent *events;
  int events_cap;
  int n_indep;
  int n_block;
  int n_cont;
  int *stage_nspar;
  double *stage_dnodes;
  int *stage_node_beg;
  int *stage_combos;
  int *node_parent;
  int *first_child;
  int *node_mark;
  int **ring_next;
  int **ring_prev;
  int nexplicit;
  int nexplicit_cap;
  ScenarioTable *scen_table;
  double explicit_prob_sum;
  int *path;
  int path_len;
  int path_scen;
  int *digits;
  int *aggr_scheme;
  int aggr_groups;
  int *last_stage_flag;
  int *stage_scen;  // per stage: the scenario last loaded into a scenario model (-1 default)
  KXmodel deteqi_model;
  KXmodel deteqe_model;
  KXmodel deteqc_model;
  double *scen_prob;
  StocData *back;
};
