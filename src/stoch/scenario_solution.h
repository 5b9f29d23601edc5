// Where the solution of one scenario or one event-tree node lies after a stochastic
// solve (a kept deterministic equivalent, the node arrays of a decomposition, or the
// wait-and-see values) and how it is indexed.  Scenario arrays come back in the
// model's own row and column order; node arrays in the stage order of the core.
#pragma once

#include <vector>

#include "kavor.h"

struct StocData;

// Primal values (x may be null: only the objective), slacks, duals and reduced costs of
// scenario j.  obj (may be null) is written on every return, 0.0 unless computed.
int sp_scen_primal(StocData *s, int j, double *x, double *obj);
int sp_scen_slacks(StocData *s, int j, double *y);
int sp_scen_duals(StocData *s, int j, double *y);
int sp_scen_redcost(StocData *s, int j, double *dj);
// The values of scenario j's node at stage s; untouched when the path has no node there.
int sp_node_primal(StocData *s, int j, int stage, double *v);
int sp_node_duals(StocData *s, int j, int stage, double *v);
int sp_node_slacks(StocData *s, int j, int stage, double *v);
int sp_node_redcost(StocData *s, int j, int stage, double *v);

// The checks every worker makes: record, built tree, scenario in range.
int sp_solution_check(StocData *s, int j);
// The nodes of scenario j's path, root first.
int sp_path_root_first(StocData *s, int j, std::vector<int> *nodes);
// The primal values of a kept model (global, then MIP, then continuous solution) and
// its matching objective; 2009 without any.
int sp_kept_primal(KXmodel m, std::vector<double> *x, double *obj);
