// The tree search: the tree start-up, the node loop with its node selection, the node
// cut loop, the outcome dispatch of a solved node, the branching step and the
// branching variable selection with its driver.  Results are error codes (0 go on).
#pragma once

#include "mip/bb_context.h"
#include "mip/tree/node.h"

// Creates the node pool, the open-node heap and the root node (the one entry of the
// first selected-node list); publishes the root bound when publish is set.
int bnb_tree_start(BnbContext *ctx, int publish);

// The node loop: from the nodes the start-up left to the end of the tree, a limit, a
// tolerance or a stop.  timeLimit -1 means none; topLevel 1 for the host's own MIP.
int bnb_node_loop(BnbContext *ctx, double timeLimit, int topLevel);

// Selects the next node (the dive's next child, or the heap's best) as the current
// node; *reload is 1 when the node's basis must be loaded.
int bnb_select_node(BnbContext *ctx, int endDive, int *unused, int *reload);

// The node loop's state handed through the outcome dispatch to the branching step.
struct NodeTurn {
  int tail_count;
  int secondary_count;
  int allow_restart;
  int dive_mode;
  double solution_arg;
  int *last_frac;
  int *restart;
  int *lists_empty;
  int *resolve;
  int *nodes_since_incumbent;
  double reference_objective;
  int release_node;
  int reorder;
  int heap_pick_count;
};

// What the solved current node's outcome means: stop, defer, branch or close.
int bnb_node_outcome(BnbContext *ctx, int *status, int *stop, const NodeTurn &turn,
                     int *propFailed);
// The branching step of a node whose relaxation returned a point.
int bnb_branch_node(BnbContext *ctx, const NodeTurn &turn, int *stop, int *status,
                    int *propFailed);
// Merges single-child chains below the current node into it.
void node_absorb_single_child(BnbContext *ctx, int node);

// The branching variable selection of a fractional node; the candidates are the
// context's fractional list (count ipdata.fracCount, secondary part behind it).
int bnb_select_branch(int node, BnbContext *ctx, int *resolve, int secondaryCount, int *verdict,
                      int allowFlag);
// Position of the candidate with the best pseudo-cost score among n, or -1.
int branch_pick_candidate(int n, const int *column, const double *fraction, const int *floor,
                          BnbContext *ctx, const double *xRef, double zn, int depth);
// The branching driver: the column split of node on col (the stronger branchings are
// not made yet).
int bnb_global_branch(BnbContext *ctx, int candCount, int node, double infeasSum, int count0,
                      int col, int floor, double frac, const SbChildResult *sb, int *resolve,
                      int driverFlag);

// The node cut loop on the current node's relaxation: integrality test, pruning by
// bound, candidate list and the extra re-solves of an untrusted answer.
int bnb_node_cut_loop(BnbContext *ctx, double timeLimit, int spareArg, int rootPass, int *status,
                      int *fetchFailed, int *freeBinaries, int *generalInts, int *freeContinuous,
                      int *fixedBinaries, int *simpleStructure, int *integralCount,
                      int *marginalCount, int *stop, double objStep, int cutFlag);

// Progress-log header: publishes the counters (no lines are written yet).
int bnb_log_header(BnbContext *ctx);
