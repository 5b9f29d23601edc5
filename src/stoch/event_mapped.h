// Event adders on the mapped parameters of an instruction-list core, and the pending
// BLOCKS record through which they (and the stoch reader) add joint events.
#pragma once

#include <vector>

struct StocStruct;
struct EventTree;
struct StocData;

// One realization of a pending BLOCKS event: its probability and its elements as
// public (row, column) pairs with their values.
struct PendingRealization {
  double prob = 0.0;
  std::vector<int> rows, cols;
  std::vector<double> values;
};

// A BLOCKS event collected element by element before it is added.
struct PendingBlock {
  int rule = 0;
  int type = 0;  // 703
  int stage = 0;
  std::vector<PendingRealization> realz;
};

// Flattens the pending block into the arrays of spc_add_block_event (the rows are
// passed as the parameter array as well) and adds it.
int sp_add_pending_block(StocData *s, const PendingBlock &block);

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
