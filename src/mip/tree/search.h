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
// The branching driver bnb_global_branch is declared in branch_driver.h.

// The root re-solve loop of the objective-lattice re-solve: the root relaxation solved
// again with what the search has learnt, with its propagation, probing and one cut
// round, while they change the root.  *out is set to 1 when the root proved closed
// (infeasible, cut off, integral, or propagation found it infeasible).  0 or the code
// that ended the loop; the working model's basis and node are put back.
int bnb_root_resolve(BnbContext *ctx, int *out);

// The node cut loop on the current node's relaxation: integrality test, pruning by
// bound, candidate list and the extra re-solves of an untrusted answer.
int bnb_node_cut_loop(BnbContext *ctx, double timeLimit, int spareArg, int rootPass, int *status,
                      int *fetchFailed, int *freeBinaries, int *generalInts, int *freeContinuous,
                      int *fixedBinaries, int *simpleStructure, int *integralCount,
                      int *marginalCount, int *stop, double objStep, double objOrigin,
                      int cutFlag);

// Branching scores from the solved relaxation held in node_lp: down and up estimates
// per column (kept up to date by later calls), the saved root reduced costs and point,
// the reduced-cost pair list, the estimated optimum and the objective norm; with
// report set the relaxation objective is published as the best bound.
void bnb_score_candidates(BnbContext *ctx, int *iwork, double *fwork, int iworkLen, int fworkLen,
                          int report);
// The dual bound r + sum of rc_j times the bound each reduced cost points to.
double bnb_rc_bound(const BnbContext *ctx, const double *rc, double r);
// Carries the estimates across relaxations (mode 1 a new relaxation, mode 2 the second
// point); the row part runs when duals and rowEst are given.
void bnb_score_update(BnbContext *ctx, const double *rc, const double *duals, float *up, float *down,
                      float *rowEst, double prevRef, int mode, int *iwork);
// The root rounding step: re-solves the root, settles a closed or integral root, rounds
// a fractional point and refreshes the scores.  1 when the search ended at the root.
int bnb_root_rounding(BnbContext *ctx, int *err, char *message);

// Contracts the single-child chain above node s: void changes dropped, binary
// branchings turned into bin-node fixings of the child below, repeated branchings on
// one column merged.  U and D (or null) receive per integer column 1 + the chain node
// that raised or lowered its bound.  With hoist set, fixings and branchings that both
// subtrees of s's branching ancestor share move up to it (global bounds at the root);
// buffer (bufferLen ints, at least twice the integer columns, or null) holds the marks
// of the path's bin-chain fixings.  0, or -1 when a change on a globally fixed column
// contradicts its bounds (the subtree is infeasible).
int bnb_compact_path(BnbContext *ctx, int s, int *U, int *D, int *buffer, int bufferLen, int renumber,
                     int hoist);
// The nearest proper ancestor of k with both children (the topmost one reached when
// none has; k itself without a parent).
int bnb_branching_ancestor(BnbContext *ctx, int k);
// Single-tree mode: absorbs the chain of fresh single-child nodes below the root into
// global bounds and row types, then compacts the first branching level with hoisting.
void bnb_subtree_cleanup(BnbContext *ctx);
// Records k + 1 in U (up) or D (down) for each integer fixing of k's bin chain; a
// fixing already recorded leaves k's chain.
void bnb_mark_fixings(BnbContext *ctx, int k, int *U, int *D);
// Moves each integer fixing of x's chain that U or D records for another node (the
// same fixing on the other side of t) out of both chains to t's chain, or makes it a
// global bound when t is the root.  0, or 2015 when the working model refuses a bound.
int bnb_hoist_fixings(BnbContext *ctx, int x, int t, int *U, int *D);
// Walks down from B (the other child of s's branching ancestor t) through single-child
// nodes and hoists to t what the walk shares with s's path: bin-chain fixings marked
// in bu/bd (or null), and fixings and branchings matching the branching nodes that U
// and D (or null) record.
int bnb_hoist_other_side(BnbContext *ctx, int s, int B, int t, int *U, int *D, int *bu, int *bd);
// Tightens the global bound of column j (upper or lower) to value; the fixed-column
// count rises when the column becomes fixed, and the integer bound, row activities and
// working model follow when the integer bound moves.  0, or 2015 when the working
// model refuses the bound.
int bnb_global_int_bound(BnbContext *ctx, int j, int upper, int value);
// Node reduced-cost fixing before a node is branched: tighter column ranges from the
// node relaxation's reduced costs (global at the root, recorded for the subtree
// below it).  *count receives the changes made; 0 or 2001.
int bnb_node_rc_fixing(BnbContext *ctx, int *count, int node, int *iwork, double *fwork);
// Records integer bound value of integer column k (column j) for node's subtree: on the
// path node the markers name, in the node's own change, or on a new node above it;
// globally at the root (*record null).  0 or 2001.
int bnb_record_int_bound(BnbContext *ctx, int k, int j, int upper, int value, int node, const int *lowerMarks,
                         const int *upperMarks, BnbNode **record);
// Bounds of a column implied by its rows: -1 crossing, 0 none, 1 fixed at the bound the
// direction names, 2 at the other one, 3 tightened.
int bnb_rows_tighten(BnbContext *ctx, int column, int direction, int *lower, int *upper, int *setRowFlag);
// The node tightening pass of node (the node loop's entry propagation): the row test and
// rounds of node probing, each deduction recorded on the tree below the root and made
// global at the root.  The number of deductions, or a negative value when the node is
// infeasible; *error 0 or the code of a refused change (the search ends), *ran 1 when
// the main step ran.  probeLimit >= 0 below the nodes in use records only deductions
// that gain by rounding.
int bnb_node_tighten_pass(BnbContext *ctx, int probeLimit, int period, int node, int force,
                          int *error, int *ran);

// Cutoff pruning: releases every open node whose bound reached the cutoff (or whose
// bound passes the user cutoff value) and raises the best bound to the least bound
// left; in decomposition mode the blocks variant runs on the current tree.
void bnb_prune_by_cutoff(BnbContext *ctx);
void bnb_prune_by_cutoff_blocks(BnbContext *ctx, int block);

// The progress log: publishes the counters and the best bound, polls the dispatcher
// (keeping a stop it answers) and, at a positive print level, writes one line of the
// progress table (kind 0 regular, 1 new incumbent with the source tag, 2 heuristic),
// with the header before the first line and then every 25 calls.  Returns 0.
int bnb_log_progress(BnbContext *ctx, int lineKind, double timeLimit, int tag);
// The heuristic line, only when an incumbent exists.  Returns 0.
int bnb_log_incumbent_line(BnbContext *ctx);
// The header and first line of the node loop.
int bnb_log_header(BnbContext *ctx);

// ---- Node tightening: reduced-cost fixing and set-row partners ----------------------

// Reduced-cost fixing from a stored reduced-cost vector (and its constant) against the
// objective limit: globally at the root (nodeIndex -1 or the root), else recorded for
// nodeIndex's subtree; upNodes/downNodes (per integer slot, 1 + a change node above the
// node that raises the lower / lowers the upper bound, or null) are reused.  The
// fixings, or -1 when a global fixing emptied an integer range; *error (may be null) 0
// or the code of a refused bound change.
int bnb_redcost_fix_node(BnbContext *ctx, double rcConstant, const double *redCost, int nodeIndex,
                         int *upNodes, int *downNodes, int *error);
// After the branching binary `column` of a node was fixed: the other members its set
// rows force, fixed for nodeIndex's subtree (globally at the root).  *count: the
// fixings, -1 when a row cannot be met.  0, 2001 or 2015.
int bnb_fix_set_row_partners(BnbContext *ctx, int column, int nodeIndex, int *count);
// Fills lowerList/upperList (per integer slot, zeroed by the caller) with 1 + the
// change node directly above node (in its single-child chain) that raises the slot's
// lower bound or lowers its upper bound.
void bnb_node_child_lists(BnbContext *ctx, int node, int *lowerList, int *upperList);
// Reduced-cost fixing from stored data at the root (all changes global).  The least
// level of the other column of variable-bound rows from row duals (1 when one was
// stored or a continuous bound lowered; integer bound changes added to *count).
int bnb_redcost_vub_rows(BnbContext *ctx, const float *rowDual, double gap, double factor, int *count);
// Fixings by a stored reduced-cost vector and its constant: the count, or -1 when the
// stored bound exceeds the limit or a fixing empties an integer range; *error (may be
// null) 0 or the code of a refused bound change.
int bnb_redcost_fix_stored(BnbContext *ctx, double constant, const double *redCost, int *error);
// Rows of binaries (classes 2 and 25, each direction of an equality): binaries that
// cannot leave their preferred value.  The count; *error as above.
int bnb_redcost_fix_rows(BnbContext *ctx, const double *redCost, double lpObjective, double gap,
                         double factor, double *work, int *error);
int bnb_redcost_fix_row(BnbContext *ctx, double s, int row, double rhs, int n, const int *cols,
                        const double *values, const double *redCost, double lpObjective, double gap,
                        double factor, double *work, int *spare, int *rowMark, int *error);
// Tree switching in decomposition mode.  At the head of a node-loop iteration: stays in
// the current tree, moves to another one (bounds of the trees' columns from savedLo/Up
// and startLo/Up, pool cuts of the tree search re-activated by tree) or ends the search.
// 1 when the search goes on, 0 when it has ended; *branchMark is the branch count at
// the last switch.
int bnb_switch_tree(BnbContext *ctx, const double *startLo, const double *startUp, double *savedLo,
                    double *savedUp, int *branchMark);
// The decomposition tree a row belongs to: its columns' tree (0-based), -1 when none of
// its columns lies in a tree, -2 when they lie in more than one.  A row over two trees
// ties their parts of the LP objective together, so that a node's own part no longer
// bounds its tree: such rows stay out of the LP while the trees are searched.
int bnb_row_tree(const BnbContext *ctx, int nnz, const int *idx);
// Deactivates every pool row that spans trees (the trees' search begins).
void bnb_drop_spanning_cuts(BnbContext *ctx);

// ---- Global reduced-cost fixing at the root -------------------------------------------

// Turns the objective limit into global bound changes at the root (the working model
// moves there and back): reduced-cost fixing and bounding of integer columns from the
// root estimates, variable-bound rows from the root row duals, then (mode 1 always,
// mode 2 or more when something was fixed) the root tightening and the stored-vector
// and row reduced-cost fixings.  Mode 0 fixes only.  -1 when the root cannot beat the
// limit, else the number of changes; *curNodeCutOff (may be null) 1 when the current
// node's own changes contradict the new root bounds; *error (may be null) 0, 2001 or
// 2015 (the result is then 0).
int bnb_global_redcost_fix(BnbContext *ctx, int mode, int *curNodeCutOff, int *error);
// Integer columns fixed by the pass would leave the active integer list (kept as it
// is for now).
void bnb_compact_fixed_ints(BnbContext *ctx);
// Fixings by the stored reduced-cost vector just kept by the node loop, made at the
// root (the working model moves there and back) so that they are global.  The count;
// a vector whose bound exceeds the limit proves nothing here (0).  *error 0 or the
// code of a failed move or refused bound change.
int bnb_stored_vector_fix(BnbContext *ctx, int *error);

// ---- Decomposition mode -------------------------------------------------------------

// bnb_select_node on the heap, best bound and partial objective of tree `tree`.
int bnb_select_node_tree(BnbContext *ctx, int endDive, int *unused, int tree, int *reload);
