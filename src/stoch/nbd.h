// Nested Benders decomposition over the event tree: the tree of aggregated stages, its
// nodes with their (possibly shared) node models, the node-model loader and state, the
// stage pass with its cuts, and the driver.
#pragma once

#include <vector>

#include "kavor.h"
#include "stoch/root_mip_limits.h"

struct StocData;
struct NbdNode;

// Stage flags.
constexpr int NBD_ST_LATER = 0x4;
constexpr int NBD_ST_SHARED = 0x80;
constexpr int NBD_ST_STASH = 0x800;

// Node flags.
constexpr int NBD_N_BASIS = 0x1;
constexpr int NBD_N_STASHED = 0x8;
constexpr int NBD_N_OPEN = 0x10;
constexpr int NBD_N_OWNER = 0x20;
constexpr int NBD_N_CHANGED = 0x40;
constexpr int NBD_N_CONVERGED = 0x80;
constexpr int NBD_N_CURRENT = 0x200 | 0x2000;
constexpr int NBD_N_ELASTIC = 0x400;
constexpr int NBD_N_STASH = 0x800;
constexpr int NBD_N_UBVALID = 0x1000;
constexpr int NBD_N_PRIMAL = 0x4000;
constexpr int NBD_N_DUAL = 0x8000;
constexpr int NBD_N_UNCHANGED = 0x10000;

// Stage-model flags.
constexpr int NBD_M_ELASTIC = 0x1;
constexpr int NBD_M_DETERMINISTIC = 0x2;
constexpr int NBD_M_LATER = 0x4;
constexpr int NBD_M_BUILT = 0x8;
constexpr int NBD_M_UNRESOLVED = 0x10;
constexpr int NBD_M_MULTISCEN = 0x40;
constexpr int NBD_M_SHARED = 0x80;

// The holder of one node model.
struct NbdStageModel {
  int loaded_node = -1;
  int flags = 0;
  int nsub = 0;
  std::vector<int> col_off;  // nsub + 1
  std::vector<int> row_off;  // nsub + 1
  KXmodel model = nullptr;
  std::vector<double> saved_cost;
  int nbuckets = 0;  // theta columns the model was built with
};

// Stashed cut rows of one node (all of type 'G').
struct NbdCutStore {
  std::vector<int> starts;
  std::vector<int> cols;
  std::vector<double> vals;
  std::vector<double> rhs;
};

struct NbdNode {
  int et_node = 0;
  int periods = 1;
  double prob = 1.0;
  int nbuckets = 0;
  std::vector<int> bucket_beg;
  int flags = 0;
  int ncuts = 0;
  NbdCutStore *stash = nullptr;
  NbdStageModel *sm = nullptr;
  NbdNode *next = nullptr;
  NbdNode *parent = nullptr;
  std::vector<NbdNode *> children;
  std::vector<int> bucket_cut;
  // The row of the last optimality cut of each bucket (its entries over the node's
  // columns, then its right-hand side), to tell a cut that repeats it.
  std::vector<std::vector<double>> last_cut;
  std::vector<int> cbasis, rbasis;
  double obj = 0.0;
  double ub = 1e30;
  double lb = -1e30;
  std::vector<double> primal, dual;
  // The part of the objective of the last solve that does not move with the block rows'
  // right-hand sides: the objective constant, reduced costs times values and the cut
  // rows' duals times their right-hand sides (the objective is this plus the block-row
  // duals times their right-hand sides).  Valid when rest_ok is set.
  double rest = 0.0;
  bool rest_ok = false;
  // Sum over the block rows of the magnitudes of the terms their right-hand sides were
  // formed from (own right-hand sides and ancestors' terms at their points): the size
  // of the round-off those right-hand sides carry.
  double rhs_size = 0.0;
  int nsolves = 0;
  int stage = 0;
  // Event-tree nodes of the node's periods, period by period (the sub-nodes).
  std::vector<int> sub;
  std::vector<int> sub_period;  // period of each sub-node
};

struct NbdTree {
  int nstages = 0;
  std::vector<int> stage_flags;  // periods + 1
  std::vector<int> bucket_size;  // periods
  std::vector<int> first;        // periods + 1
  std::vector<int> max_children, min_children;
  std::vector<NbdNode *> stage_first;
  NbdNode *root = nullptr;
  int ocuts = 0, fcuts = 0;
  int rounds = 0, lines = 0, stall = 1;
  double reltol = 1e-7, abstol = 1e-7;
  double absgap = 0.0, relgap = 0.0;
};

struct NbdContext {
  std::vector<double> work1, work2;
  int loads = 0, switches = 0, attempts = 0, rhs_updates = 0;
  NbdTree *tree = nullptr;
  // The calling model's MIP limits for the root's MIP solves.
  RootMipLimits root_limits;
};

// A Benders cut under construction for one node.
struct NbdCut {
  double constant = 0.0;
  // Set when the constant is the cut's right-hand side already (the children's terms
  // were evaluated at the node's point); otherwise nbd_add_cut folds the point in.
  bool at_point = false;
  std::vector<double> coef;
  // Per coefficient, the sum of the magnitudes of the terms added into it: a
  // coefficient within the round-off of its terms is a cancellation residue, not a
  // slope, and is left out of the cut row.
  std::vector<double> size;
  // n zero coefficients with their sizes (may throw std::bad_alloc).
  void assign(size_t n) {
    coef.assign(n, 0.0);
    size.assign(n, 0.0);
  }
};

// Tree (nbd_tree.cpp).
NbdTree *nbd_alloc_tree(StocData *s, int *error);
NbdNode *nbd_new_node(StocData *s, int k, NbdTree *tree, int stage, int *childBeg, int *childEnd, int *error);
NbdNode *nbd_build_subtree(StocData *s, int k, NbdTree *tree, int stage, int *error);
NbdTree *nbd_build_stage_tree(StocData *s, NbdContext *ctx, int *error);
int nbd_new_stage_model(StocData *s, NbdTree *tree, NbdNode *node, int enabled);
void nbd_mark_model_owners(NbdNode *node);
void nbd_free_subtree(NbdNode *node);
void nbd_free_context(NbdContext **pctx);

// Loader (nbd_load.cpp).
int nbd_load_node_model(StocData *s, NbdNode *node);

// State (nbd_state.cpp).
int nbd_activate(StocData *s, NbdNode *node);
int nbd_set_node_rhs(StocData *s, NbdNode *node);
// Subtracts the ancestor's terms at x from the node's block-row right-hand sides (and adds
// the node's own right-hand sides when anc is its parent); size, when given, gains the
// magnitudes of the terms row by row.
int nbd_ancestor_rhs_terms(StocData *s, NbdNode *node, NbdNode *anc, const double *x, double *rhs,
                           double *size = nullptr);
int nbd_stash_node_cuts(NbdNode *node);
int nbd_restore_node_cuts(NbdNode *node);
int nbd_switch_node_data(StocData *s, NbdNode *node);
int nbd_node_model_size(NbdNode *node, int *rows, int *cols);
// Activation, right-hand sides from the ancestors and the node solve; *outcome gets the
// outcome of the node solve.
int nbd_solve_full(StocData *s, NbdNode *node, int *outcome);

// Stage pass (nbd_pass.cpp).
NbdNode *nbd_stage_pass(StocData *s, NbdTree *tree, NbdNode *head, int stage, int *error);
int nbd_child_cut_terms(StocData *s, NbdNode *child, NbdCut *cut);
// Adds the cut to the node's model.  For bucket b >= 0, an optimality cut equal to the
// bucket's last one is not added again and *repeated (when given) is set.
int nbd_add_cut(StocData *s, NbdNode *node, NbdCut *cut, int bucket, bool *repeated = nullptr);
int nbd_share_basis(StocData *s, NbdNode *node);

// Driver (nbd_driver.cpp).
int nbd_solve(StocData *s, int *status);

// Node solve layer (node_solve.cpp, node_power_solve.cpp, node_phase_one.cpp,
// node_capture.cpp).
int nbd_solve_node(StocData *s, NbdNode *node, int method, int prelevel, int scale, double opttol, double pivtol);
int nbd_power_solve(StocData *s, NbdNode *node, int *outcome);
int nbd_check_status(StocData *s, NbdNode *node, int *outcome);
int nbd_make_elastic(NbdNode *node);
int nbd_leave_elastic(NbdNode *node);
int nbd_capture_solution(StocData *s, NbdNode *node);
// The node's own part of its model: block columns (with theta columns) and block rows.
int nbd_block_cols(const NbdNode *node);
int nbd_block_rows(const NbdNode *node);
// Sends a line to a model's log relay when its LP print level is not negative.
void nbd_model_log(KXmodel m, int minLevel, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
