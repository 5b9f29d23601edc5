// Node management of the branch-and-bound tree: the node pool and its release
// operations, the open-node heap and its comparators, the node changes applied to and
// undone on the working model, the moves of the working model between nodes, column
// branching and the branching variable selection.  Results are error codes (0
// success, 2001 memory, 2015 a refused working-model change or a broken tree link)
// unless a routine says otherwise.
#pragma once

#include "mip/tree/node_types.h"

// ---- Node pool ---------------------------------------------------------------------

int node_pool_init(BnbNodePool *pool, int capacity, int printLevel, int branchDir,
                   int binaryCount, KXmodel model);
void node_pool_free(BnbNodePool *pool);
int node_pool_alloc(BnbNodePool *pool, int *index);
int node_binpool_alloc(BnbNodePool *pool, int *index);
// Returns the node's bin chain and the node to the free lists.
void node_free(BnbNodePool *pool, int node);
void node_binpool_release(BnbNodePool *pool, int entry);
BnbNode *node_ptr(BnbNodePool *pool, int index);
const BnbNode *node_ptr(const BnbNodePool *pool, int index);
// Initialises node from parent (-1: as a root) with the given depth.
void node_init(BnbNodePool *pool, int node, int parent, int depth);
// Appends the source's bin chain to the target's.
void node_move_binchain(int source, int target, BnbContext *ctx);
// 1 when the node was taken out of the tree and its children spliced into its parent.
int node_unlink_child(int node, BnbContext *ctx);
// Release the node and every node below it; 2015 when a tree link is broken.
int node_release(int node, BnbContext *ctx);
int node_release_recursive(int node, BnbContext *ctx);
// Releases the node, then each ancestor left without children (never the root).
int node_release_chain(int node, BnbContext *ctx);
// Takes the node out of the open structures, drops its basis, moves the working model
// to its parent when it is the current node, and frees it.
int node_remove_open(int node, BnbContext *ctx);
// A root-like node for the opposite branch of node's integer bound change.
int node_make_sibling(int node, BnbContext *ctx, int *out, int depth);
// Pseudo-cost update from a solved child (mode -1: ended without a usable relaxation).
void node_update_branch_scores(int node, BnbContext *ctx, int mode);
// Sort comparators on {int32, float} pairs: larger float first (then smaller int).
int node_cmp_f32_desc(const void *a, const void *b);
int node_cmp_f32_desc_idx(const void *a, const void *b);

// ---- Open-node heap ----------------------------------------------------------------

int node_heap_init(BnbNodeHeap *heap, BnbNodeCompare compare, BnbNodeDistance distance,
                   int baseLimit);
void node_heap_free(BnbNodeHeap *heap);
int node_heap_push(BnbNodeHeap *heap, int node, BnbNodePool *pool);
int node_heap_push_flagged(BnbNodeHeap *heap, int node, BnbNodePool *pool);
// 0, 2002 when heap and waiting list are empty, 2001 when a refill cannot grow.
int node_heap_pop(BnbNodeHeap *heap, int *node, BnbNodePool *pool);
// 0; 2004 when the recorded position holds another node, 2003 past the end.
int node_heap_remove(BnbNodeHeap *heap, int node, BnbNodePool *pool);
int node_heap_flush_waiting(BnbNodeHeap *heap, BnbNodePool *pool);
int node_heap_reorder(BnbNodeHeap *heap, BnbNodeCompare compare, BnbNodePool *pool);
bool node_heap_is_empty(const BnbNodeHeap *heap);
// The heap the search works on: the current tree's in decomposition mode.
BnbNodeHeap *node_current_heap(BnbContext *ctx);

// Comparators of the node-selection rules, and the one a rule picks.
int node_cmp_default(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool);
int node_cmp_bound(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool);
int node_cmp_rule5(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool);
int node_cmp_rule7(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool);
int node_cmp_switch(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool);
BnbNodeCompare node_cmp_for_rule(int rule);
// The local-branching distance of the heap (prop_int_bound_excess).
int node_distance_excess(const BnbContext *ctx, const BnbNode *node, const BnbNodePool *pool);

// Raises the bounds of node's ancestors to x; 1 when the tree's best bound was raised.
// *out: the highest ancestor whose bound reached the cutoff, or -1.
int node_propagate_bound(BnbContext *ctx, int node, double x, int *out);
// The top of node's single-child chain (*out, -1 when node itself); the chain's parent
// takes the sibling's bound, which is propagated up.  1 when the best bound rose.
int node_chain_top(BnbContext *ctx, int node, int *out);

// ---- Node changes ------------------------------------------------------------------

// Apply and undo one change record.  pending defers the working-model bound call to
// node_flush_bounds; save writes the clipped values back into the record.
int node_int_ub_set(BnbChange *chg, BnbContext *ctx, int pending, int save, int *infeasible);
int node_int_lb_set(BnbChange *chg, BnbContext *ctx, int pending, int save, int *infeasible);
int node_apply_record(BnbChange *chg, BnbContext *ctx, int pending, int save, int *infeasible);
int node_undo_record(BnbChange *chg, BnbContext *ctx, int pending, int save);
// The node's bin chain (with chain set) and then, unless it is a root, its change;
// *infeasible receives the number of integer changes found infeasible.
int node_apply_changes(int node, BnbContext *ctx, int pending, int save, int chain,
                       int *infeasible);
// The node's change and then, with chain set, its bin chain.
int node_undo_change(int node, BnbContext *ctx, int pending, int save, int chain);
// One bin entry; *unchanged is 1 when save is set and the entry changes nothing.
int node_fix_binary(int entry, BnbContext *ctx, int pending, int save, int *infeasible,
                    int *unchanged);
int node_apply_binchain(int node, BnbContext *ctx, int pending, int save, int *infeasible);
int node_undo_binchain(int node, BnbContext *ctx, int pending, int save);
int node_undo_column_changes(int node, BnbContext *ctx, int pending, int save, int chain,
                             int index);
// Sends the pending lower and then upper integer bounds to the working model.
int node_flush_bounds(BnbContext *ctx, double *work);
// D adopts all children of S.
void node_set_children(int s, int d, BnbContext *ctx);
int node_make_change_global(int node, BnbContext *ctx);
int node_attach_probe_child(int node, BnbContext *ctx, int *child, int depthStep,
                            int keepOutcome);
int node_modify_lower_bounds(BnbContext *ctx, int n, const int *cols, const double *values);
int node_modify_upper_bounds(BnbContext *ctx, int n, const int *cols, const double *values);
void node_restore_equalities(BnbContext *ctx);
int node_relax_equalities(BnbContext *ctx);
// Objective values raised onto the value grid of integral objectives.
double node_round_objbound(BnbContext *ctx, double value);
double node_round_to_step(BnbContext *ctx, double value, double step, double origin);
double node_round_to_step_fine(BnbContext *ctx, double value);

// ---- Moves between nodes -----------------------------------------------------------

// Moves the working model from node from to node to through their common ancestor;
// *infeasibleNode (may be null) receives the first node on the way down whose changes
// proved infeasible, or -1.
int node_common_ancestor(int from, int to, BnbContext *ctx, int *infeasibleNode);
// Records tighter integer bounds at node; the count of changes, or -2 when a pool
// cannot grow.
int node_record_bounds(BnbContext *ctx, int node, const int *curLo, const int *curUp,
                       const int *newLo, const int *newUp);

// ---- Column branching --------------------------------------------------------------

// One strong-branching child.
struct SbChildResult {
  int column;
  int valid;
  int frac_count;
  double objective;
  int tightenings;
};

// Splits node on integer column col at value (down: col <= value, up: col >= value+1).
// sb: null or the down and up strong-branching results.
int node_branch_int(BnbContext *ctx, int node, int count, int col, int value, double frac,
                    const SbChildResult *sb, int *implied);
// 1 when an implication node was put above a child, 0 none, -1 the pool cannot grow.
int node_branch_implied(BnbContext *ctx, int col, int upChild, int downChild);
// Inserts newNode between existing and its parent (merging equal bound changes).
void node_merge_branch(int existing, int newNode, BnbContext *ctx, int merge);
// A new settled change node holding chg, inserted above nodeIndex (under its parent,
// at its depth, without bin entries or basis).  The new node's index in *created; 0, or
// -1 when the pool cannot grow.
int node_insert_settled_change(BnbContext *ctx, int nodeIndex, const BnbChange &chg, int *created);
// When node's own change (in force on the working model) moves the same f64 bound or
// matrix coefficient as chg, the stronger of the two new values goes into the node's
// own change and is applied, and *merged is 1; a record above the node would take the
// node's value as the one to restore.  Otherwise *merged is 0 and nothing changes.
int node_merge_own_change(BnbContext *ctx, int node, const BnbChange &chg, int *merged);
int node_split_deferred(int node, BnbContext *ctx);
// Appends node to the first selected-node list; a node that does not fit goes to the
// open-node heap.  0 or 2001.
int node_select_append(BnbContext *ctx, int node);
