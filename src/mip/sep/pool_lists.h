// What the separators of a cut round need to know about the cuts already in the pool:
// the list of the pool's clique cuts (further GUBs of the GUB cover separator) and, per
// column with a variable-bound binary, a small tight flow-type pool cut holding both.
// Both are rebuilt at every call of the cut-family dispatcher; their arrays belong to
// the branch-and-bound context, are reused while large enough and freed with it.
#pragma once

struct BnbContext;
struct CutWorkspace;
struct CutStats;

// Lists the pool cuts flagged as clique cuts that are not equalities into the
// workspace's clique-cut list (count, nonzero total, indices); the list is empty when no
// clique cut has been counted in the solve so far (stats: the round's counters, may be
// null).
void cut_list_pool_cliques(BnbContext *ctx, CutWorkspace *work, const CutStats *stats);

// Fills the context's map vb_pool_cut: per column 0, or +(i + 1) / -(i + 1) for the tight
// pool cut i of flow type (3 to 10 entries) that holds the column and its variable-bound
// binary with the matching orientation, negative when the column sits at its variable
// bound at x.  Of several, the one with fewer entries, then the larger right-hand side.
void cut_map_vb_pool_cuts(BnbContext *ctx, CutWorkspace *work, const double *x);

// Frees the context's lists.
void cut_free_pool_lists(BnbContext *ctx);
