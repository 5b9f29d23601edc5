// Scenario models: the core with every stochastic element at the value of one scenario
// (j >= 0), of the default (-1, core values), average (-2), median (-3) or probe (-4,
// the values currently applied) scenario.
#pragma once

#include <string>
#include <vector>

#include "kavor.h"

struct StocData;
struct StocStruct;

// The stage-ordered core as the stage blocks hold it now (their current scenario
// values): columns in stage order, each with its entries of every row stage.
struct StageCoreArrays {
  std::vector<int> starts, rows;
  std::vector<double> vals, lb, ub, cost, rhs;
  std::string colType, rowType;
};
// 2015 when the blocks are missing or their entries do not add up to the core's.
int spc_assemble_stage_core(const StocStruct *st, StageCoreArrays *a);

// Applies scenario j to the core and loads the result into the empty model.  prob
// (may be null) receives the scenario's probability (1.0 for -1, -2 and -3).
int spc_load_scenario_model(StocData *s, KXmodel model, int j, int withNames, double *prob);
// Makes scenario j (>= 0) current: cached, or its path's nodes applied.
int spc_apply_scenario(StocData *s, int j, double *prob);
// The value of every stochastic element (in registry order) in scenario j.
int spc_get_scenario_outcomes(StocData *s, int j, double *values, double *prob);
// Compute (or reuse) and apply the benchmark values.
int spc_load_average_values(StocData *s);
int spc_load_median_values(StocData *s);
