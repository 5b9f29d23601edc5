// Small services of the stochastic solver: preparing the event tree's structure, the
// per-stage arrays, writing the recorded values of the mapped elements into a model,
// parameter values, SMPS names of positions, and the closing report.
#pragma once

#include <cstddef>

#include "kavor.h"

struct StocStruct;
struct EventTree;
struct StocData;

// The structure-preparation steps of the tree build (explicit levels, event sort,
// rules, element index, stage checks, row map, sizing).  2010, 2365 when prepared,
// 2330 when known to be too large.
int spc_size_event_tree(StocData *s);
// Per-stage arrays of the event tree that are still missing (path, per-stage counts,
// last-stage flags), then the source-text export.  0 or 2001.
int spc_init_stage_arrays(StocStruct *st, EventTree *tree);
// Writes the recorded value of every mapped stochastic element into the model, one
// modify call per element.  rowPos and colPos, when given, turn the core's numbering
// into the model's (a permuted copy).  2010 for a null structure, 2015 for a bad code.
int spc_apply_spar_core_values(StocStruct *st, KXmodel model, const int *rowPos = nullptr,
                               const int *colPos = nullptr);
// The value recorded with stochastic parameter k.  2010 without a table, 2317.
int spc_get_spar_value(const StocStruct *st, int k, double *value);
// Name of column j (or "C%07d"), of the right-hand-side pseudo-column -5 ("RHS1").
// name holds SPC_NAME_SIZE bytes; a longer name gives 2025 and is not copied.
constexpr std::size_t SPC_NAME_SIZE = 256;
int spc_smps_col_name(KXmodel model, int j, char *name);
// Name of row i (or "R%07d"), of the bound pseudo-rows -1..-3 ("BND1"), objective -4.
int spc_smps_row_name(KXmodel model, int i, char *name);
// Logs the closing report of a solve (the sampled copy's when there is one).
int spc_report_evpi(StocData *s);
// 2029 for a core in matrix form that has quadratic terms, else 0.  The equivalents,
// the scenario models and the node models of a matrix core are assembled from the
// linear stage blocks, which hold no quadratic terms: solving them would report the
// optimum of the linear part as the program's.
int spc_refuse_quadratic_core(const StocData *s);
// As spc_refuse_quadratic_core, and 2029 also for a matrix core with cones: the
// deterministic equivalents of a matrix core carry its linear data only.
int spc_refuse_core_for_deteq(const StocData *s);
