// The flow separator on aggregated rows of the cut rounds.
#pragma once

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;
struct CutStats;

struct FlowAggrArgs {
  int start = 0;              // first position in the workspace's row order
  int end = 0;                // end position (at most the number of model rows)
  int *cutsAdded = nullptr;   // cuts added in the round (grows)
  int cutLimit = 0;
  int *recorded = nullptr;    // candidate cuts already recorded in the round, or null
  unsigned mask = 0;          // cut-level mask: bit 64 or 256 runs the separator
  int aggLimit = -1;          // aggregation limit: 0 off, negative the default
  double tau = 0.0;           // violation tolerance
  CutStats *stats = nullptr;
  const double *x = nullptr;
  CutWorkspace *work = nullptr;
  int pass = 0;               // the dispatcher's call counter; negative: nothing
  int *rowsPassed = nullptr;  // set to 1 when the aggregation passed rows over
  int alternating = 0;        // slack mode allowed
  CutCandidate *cand = nullptr;
  int *status = nullptr;      // 2017 or 2023 when the progress poll asks to stop
  int rowLenLimit = -1;       // -1 none
  int contLimit = 100;
  int *firstUse = nullptr;    // set from 0 to -1 when a row first reaches the aggregation
  int variant = 0;            // the second bound substitution
  int repeat = 0;             // a later call of the round: no per-row separator here
};

// Returns 0; the cuts go to the pool (cutsAdded), bound changes to the node.
int flow_aggr_flow_cuts(BnbContext *ctx, const FlowAggrArgs &a);
