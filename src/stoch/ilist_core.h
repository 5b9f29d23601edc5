// Instruction-list cores with stochastic parameters.
#pragma once

#include "kavor.h"

struct StocStruct;
struct SparTable;
struct SparMap;
struct VarOccurrenceTable;

// Value that probing binds to one parameter at a time while the others are 0.
constexpr double kSparProbeValue = 9.8765432154321;

// Stage and value (0 without values) of every entry: 2315 for an empty table, 2334
// for a stage outside 0 .. nstages - 1.
int spc_set_spar_stages(SparTable *t, int nstages, const int *stages, const double *values);
// The structure's parameter table as a copy of the loader's (replacing one it had).
int spc_copy_loader_table(StocStruct *st, const VarOccurrenceTable *params);
// Deep copy of a parameter table into *out (replacing what it held).
int spc_copy_spar_table(SparTable **out, const SparTable *src);
// Builds the working code and pools of an instruction-list core and maps it onto LP
// elements when the core is linear and mapping is asked for.
int spc_setup_core_mpi(StocStruct *st, KXmodel model);
// What KXloadStocParData does, for callers inside the library: the parameters' stages
// and values, then the stage blocks or the instruction-list set-up and the tree's
// per-stage arrays.
int spc_load_stoc_par_data(KXmodel model, const int *sparStage, const double *values);
// Points every operand of parameter k at the pool entry holding v (2320 when absent).
int spc_bind_spar_value(StocStruct *st, int k, double v);
// Fills the mapping lists by probing (sets map_failed when the core cannot be mapped).
int spc_map_mpi_to_lp(StocStruct *st, KXmodel model);
// Compares row `row` of the base and probe models for parameter k.
int spc_map_row_occurrence(StocStruct *st, int k, KXmodel base, KXmodel probe, int row, SparMap *map);
