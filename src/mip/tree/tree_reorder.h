// The tree reorder after a closed node and the ancestor tests it shares with strong
// branching: a closed node's branching decision is re-tested at the levels above it
// (bound propagation, the saved reduced costs of a cut-off relaxation and short
// relaxation probes); a decision proved hopeless at some level has its opposite
// imposed on that level's whole subtree.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "mip/bb_context.h"

// Probe solve of the working model as it stands: -1 infeasible or settled by the point
// it found, -2 cut off, 1 objective (internal) above threshold, 0 otherwise.  With the
// basis store in use and colStatus given, the statuses are loaded first (row statuses
// may be null only together with them).  With fetch set the point is read, offered as
// an incumbent or to the rounding heuristic, and *objective is its objective (model
// sense).  Stops of the relaxation solve (2016, 2023) and memory faults go to *err.
void bnb_probe_solve(BnbContext *ctx, int *colStatus, int *rowStatus, double threshold, int fetch,
                     int *result, int *err, double *objective, double *blockObjective);

// Removes the single-child ancestors directly above node (their changes undone on the
// working model); node's parent becomes the first ancestor with two children or the
// top.  0 or an error of the undo.
int node_splice_single_ancestors(BnbContext *ctx, int node);

// Makes the opposite of node's integer bound change global (kind 1 with bound b: lower
// bound b + 1; kind 2: upper bound b - 1) on the integer bounds, the working model and
// the root bounds.  0 or 2015.
int bnb_branch_to_global(const BnbNode &node, BnbContext *ctx);

// The tree reorder on the closed node s (the current node).  basisFlag: the basis
// store is in use; savedFlag: the closing saved reduced costs for s.  Returns 1 when a
// node carrying the opposite decision was inserted (or the sibling subtree released;
// *again is then 1 and the caller calls again), else 0; errors go to *err.  *out
// receives s.
int bnb_tree_reorder(BnbContext *ctx, int s, int *out, int basisFlag, int savedFlag, int *err,
                     int *again);

// Scratch of the level tests: the integer bounds before a propagation test, the
// propagation's work area and the buffers that put the bounds back.
struct ReorderScratch {
  std::vector<int> lo, up, pwork, idx;
  std::vector<double> val;
  // Sized for the context's model; false when an allocation fails.
  bool size_for(const BnbContext *ctx);
  // size_for, with room for n entries in list as well.
  template <class T>
  bool size_for(const BnbContext *ctx, std::vector<T> *list, size_t n) {
    if (!size_for(ctx)) return false;
    try {
      list->reserve(n);
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }
  // Propagation moved an integer bound away from lo/up.
  bool bounds_moved(const BnbContext *ctx) const;
  // The moved bounds go to the working model (clipped to the root bounds).
  void send_bounds(BnbContext *ctx) const;
};

// The exchange phase of the reorder on the closed node s, after a walk that tested
// only s's parent: ancestor decisions that s's failure does not need are dropped from
// the tree.  On entry and on return the working model stands at the state of s's
// grandparent with the decision d applied as a free-standing record (d->old is kept
// current).  propAllowed and skipProp carry the walk's propagation state, b the probe
// threshold.  Returns the number of ancestors dropped; errors go to *err.
int bnb_reorder_exchange(BnbContext *ctx, int s, BnbChange *d, bool propAllowed, bool skipProp, double b,
                         int *err);
