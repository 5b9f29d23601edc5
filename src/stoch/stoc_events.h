// The records in which a model's stochastic data keeps its random data: the stored
// location of an element, the three kinds of events, the explicit-scenario table and
// the chance constraints.
#pragma once

#include <cstdint>

#include "kavor.h"

struct AvlTree;

// Event type codes besides the parametric distribution codes.
constexpr int SP_EVENT_DISCRETE = KX_DIST_DISCRETE;        // 702, one element
constexpr int SP_EVENT_BLOCKS = KX_DIST_DISCRETE_BLOCK;    // 703, joint discrete
constexpr int SP_EVENT_BLOCK_OTHER = KX_DIST_BLOCK_OTHER;  // 709, a block of events

// Stored location kinds (the public location codes as a signed byte).
constexpr int SP_KIND_MATRIX = 0;
constexpr int SP_KIND_FIXED = KX_ROW_FIXED_BOUND;       // -1
constexpr int SP_KIND_LOWER = KX_ROW_LOWER_BOUND;       // -2
constexpr int SP_KIND_UPPER = KX_ROW_UPPER_BOUND;       // -3
constexpr int SP_KIND_OBJECTIVE = KX_ROW_OBJECTIVE;     // -4
constexpr int SP_KIND_RHS = KX_COL_RHS;                 // -5
constexpr int SP_KIND_INSTRUCTION = KX_COL_STOC_PARAM;  // -8

// Where an element lives in the stage-pair blocks of the stage-ordered core.
struct ElemLoc {
  int pos;
  int block;
  std::int8_t kind;
};

struct DiscreteIndepData {
  ElemLoc loc;
  double *values;  // outcome values, with the sign of a mapped parameter applied
  double *probs;
  int n;
  KXsamp samp;  // made by the tree sampler
};

struct ParamIndepData {
  ElemLoc loc;
  double params[3];
  int nparams;
  int src_param;  // the stochastic parameter it came from; -99 for a parameter itself
  KXsamp samp;
};

struct BlockRealization {
  int *blocks;
  int *positions;
  std::int8_t *kinds;
  double *values;
  int n;
};

struct BlockEventData {
  int nrealz;
  BlockRealization *realz;
  double *probs;
  KXsamp samp;
};

struct StocEvent {
  int type;
  int rule;
  int stage;
  ParamIndepData *param;
  BlockEventData *block;
  DiscreteIndepData *discrete;
  KXrg rg;  // the event's own generator for sampling (not owned), null for the record's
};

// Element changes of one stage: staging records of the scenario being added, and the
// changes a scenario node owns (there cap equals n).
struct ScenarioChanges {
  int *blocks;
  int *positions;
  std::int8_t *kinds;
  double *values;
  int n;
  int cap;
};

struct ScenarioNode {
  double prob;  // sum of the probabilities of the scenarios through the node
  ScenarioNode *parent;
  int nchildren;
  int children_cap;
  ScenarioNode **children;
  ScenarioChanges changes;
};

struct ScenarioTable {
  int rule;
  ScenarioChanges *staging;  // one per stage
  int nstaging;              // stages the staging array was made for
  int first_stage;           // branching stage of scenario 0
  int *level_count;
  ScenarioNode ***level_nodes;
  ScenarioNode **leaves;  // leaf of each scenario
};

struct ChanceConstraint {
  int sense;  // 'G' or 'L'
  int type;   // 0, or 1 for a probabilistic objective
  double prob;
  int index;
  int nrows;
  int *rows;
  int *ordinal;
  int *position;
  // Working fields of the chance-constrained equivalent: the realizations of the
  // constraint's stochastic parameters (OutcomeKey items), the first of the companion
  // rows the first realization's equality rows got, and per scenario the indicator
  // column of the realization it meets (nscen entries).
  int nscen;
  AvlTree *outcomes;
  int companion_row;
  int *scen_col;
};

struct ChanceSet {
  int count;
  ChanceConstraint *items;
  int cap;
  int *row_cc;  // per core row its constraint, -99 for none
  int nrows_total;
  // Filled by the chance-constrained equivalent: the stage of each of its rows and
  // columns (1 for the scenario part, 0 for the indicators, level columns and
  // probability rows), for its staged solve.
  int deteqc_nrows;
  int *deteqc_row_stage;
  int *deteqc_col_stage;
  int deteqc_ncols;
  int ntype1;
};

// One item of the outcome-vector set of a chance constraint (a realization): the
// values of its stochastic parameters, their count, the room in values (of the search
// key only), its place in the equivalent (the first row of its rows for a linear core,
// its indicator column for an instruction-list core) and the summed probability of
// the scenarios that meet it.
struct OutcomeKey {
  double *values;
  int count;
  int aux;
  int node;
  double weight;
};
