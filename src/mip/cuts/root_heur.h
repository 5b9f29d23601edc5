// Heuristic scheduling of the root cut driver: the gates that decide whether the
// heuristic scheduler runs before the first cut round and after each round's cut loop,
// and the runs themselves with their bookkeeping.
#pragma once

#include "mip/cuts/workspace.h"

struct BnbContext;

// Figures of the current driver call that the gates read.
struct RootHeurFigures {
  int heurLevel;
  int n, m, nint;
  int limitedSubmip;   // a sub-MIP of kind 0 or 1
  int mainMip;
  int nearClosed;
  int earlyImplications;
  int allIntScored;
  int flowRows, manyFlowRows;
  int heurFound;
  int kindsCount;
  double gap;
  double rootLpSeconds;
};

// State of the scheduling for one driver call.
struct RootHeurState {
  int hk;            // scheduler outcome: 0 none, 1 success, 2 success that keeps runs going
  int ran;           // 1 after the pre-cut run, 2 after a post-cut run that did not return 2
  int firstTime;
  int calls;
  double seconds;    // summed wall time of the scheduler calls
  int stagnant;      // bound-stagnation flag
  int returned2;
  int roundChanged;
};

int cut_precut_gate(const BnbContext *ctx, const RootHeurFigures &f);
// The pre-cut run: 1 when the driver call ends (*result holds the scheduler's code).
int cut_precut_run(BnbContext *ctx, RootHeurState *hs, CutWorkspace *work, CutStats *stats, int *cutsAdded,
                   int *cutLimit, int *status, int *result);
// nc: cuts were added since the previous outer round; stopIndicator of the round loop.
int cut_postcut_gate(const BnbContext *ctx, const RootHeurFigures &f, const RootHeurState &hs, int round, int nc,
                     int stopIndicator, int status, int timeUp);
// The post-cut runs: 1 when the outer loop must end.
int cut_postcut_runs(BnbContext *ctx, const RootHeurFigures &f, RootHeurState *hs, CutWorkspace *work,
                     CutStats *stats, int round, int stopIndicator, int *cutsAdded, int *cutLimit, int *status,
                     int *result);
