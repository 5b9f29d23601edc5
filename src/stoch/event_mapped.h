// Event adders on the mapped parameters of an instruction-list core.
#pragma once

struct StocStruct;
struct EventTree;

// A discrete event of parameter k: one BLOCKS event whose realization r sets every
// element of k's map to values[r] (with the element's sign).  2010, 2015 when the map
// does not cover every occurrence, 2317, or the BLOCKS adder's error.
int sp_mapped_discrete(StocStruct *st, EventTree *tree, int k, int n, const double *probs,
                       const double *values, int rule);
// A BLOCKS event over parameters: every listed parameter's elements join the
// realization.
int sp_mapped_blocks(StocStruct *st, EventTree *tree, int stage, int nRealz, const double *probs,
                     const int *starts, const int *stvs, const double *values, int rule);
// A parametric event of parameter k: one independent event per mapped element (with a
// warning when there are several).  2025 for more than 3 parameters; a failure leaves
// none of them.
int sp_mapped_param(StocStruct *st, EventTree *tree, int k, int code, int nParams,
                    const double *params, int rule);
