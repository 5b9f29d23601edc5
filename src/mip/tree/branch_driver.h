// The branching driver and the stronger branchings it tries before a node is split on
// its branching column: the rounding conflict test with its "GLB" cut, set-row probing
// and branching, the objective branching trial with its "BRANCH" row, list branching
// and the set-row split of a child, and the re-tightening of the children made.
//
// Literal lists are signed columns: j >= 0 stands for column j at its integer lower
// bound, ~j = -1 - j for column j at its integer upper bound.  Node changes name a pool
// row r by the index m + r (m model rows).  Results are error codes (0 success, 2001
// memory) unless a routine says otherwise.
#pragma once

#include <vector>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "model/model.h"

// ---- The driver ------------------------------------------------------------------

// The candidate list of the branching selection, handed through the driver to the
// passes that read it.
struct BranchCandidates {
  int count;
  const int *columns;
  const int *floors;
  const double *fractions;
};

// Branches node on col (integer part floor, fraction frac), after the stronger
// branchings that the node's depth and the search allow.  sb: the column's down and up
// strong-branching results, or null.  *resolve is set to 1 when the node's model
// changed and it must be solved again.  driverFlag: 1 when strong branching ran.
int bnb_global_branch(BnbContext *ctx, const BranchCandidates &cand, int node, double infeasSum,
                      int count0, int col, int floor, double frac, const SbChildResult *sb,
                      int *resolve, int driverFlag);

// The row capacity of the dense basis store (rows plus pool cuts a stored basis can
// hold), -1 when unlimited.
int bnb_basis_row_capacity(const BnbContext *ctx);

// ---- Rounding conflict test --------------------------------------------------------

// Picks nearly integral binary candidates other than col, fixes them at their rounded
// values and solves.  -1: the first *count literals of lits cannot hold together;
// 1 the test ran and proved nothing; 0 it did not run; -2 .. -4 the failures of
// node_fix_literals_solve.  *boundOut: s z on entry, the solved relaxation's objective
// when one gave a point.  *err: 0, or 2001, 2016, 2023 or the incumbent routine's code.
int node_glb_literal_test(BnbContext *ctx, int *count, std::vector<int> &lits, int col, double z,
                          const BranchCandidates &cand, int isRoot, double *boundOut, int node,
                          int *err);
// Fixes the count literals of lits, solves and shrinks the set with the infeasibility
// certificate of the final basis; the proven subset is the first count - *nfix entries
// (the order of lits changes).  mode 1 below the root (one analysis), 2 at the root
// (every shrinking confirmed by a re-solve).  Results as the relaxation status maps
// them: -1 the subset cannot hold, 1 an integral feasible point, 0 or 2 a fractional
// one, -2 no usable answer, -3 an allocation failure or the search's time limit, -4 the
// probe's own deadline.  The integer bounds are those on entry when it returns.
int node_fix_literals_solve(BnbContext *ctx, int count, int *lits, int *nfix, double *objOut,
                            int *fracCount, int *solved, int *err, int mode);

// ---- Set-row probing and branching ---------------------------------------------------

// Branches node (*nodeIo) on a set row through col instead of on col: 3 when it did
// (the driver makes no column split), else 0 (*err then nonzero when a child builder
// failed).
int node_setrow_branch(BnbContext *ctx, int col, double frac, double z, const SbChildResult *sb,
                       double infeasSum, int isRoot, int *nodeIo, int *err);
// Grows the list of members of set row `row` by probing their off sides.  *k: literals
// in lits on entry and return; fvals: the estimated objective of the child switching
// each member on.  Results as node_fix_literals_solve's status mapping.
int node_setrow_probe(BnbContext *ctx, int row, double z, double hi, int *k, std::vector<int> &lits,
                      std::vector<double> &fvals, double *objOut, int *fracCount, int *solved,
                      int *err);
// The children of a set-row split with two listed members (one child with both off,
// one per member switched on) and with more (the listed part and the rest).  0 or 2001.
int node_setrow_literal_children(BnbContext *ctx, int node, int count, int k, int *lits,
                                 double *fvals, double objAll, double z);
int node_setrow_part_children(BnbContext *ctx, int node, int count, int k, int e, const int *lits,
                              const int *extras, double z, int row);

// ---- Set-row split choice ------------------------------------------------------------

// Under branching rule 2: the set row through col whose candidate members split best
// into two parts (marks in ctx->setrow_split_marks), or -1.  *side: +1 or -1 when the
// row may be an equality in that part, else 0; *child 1 when the down child is to be
// split, 0 the up child.
int node_setrow_split(BnbContext *ctx, int col, const BranchCandidates &cand, int *side, int *child);

// ---- Child re-tightening ---------------------------------------------------------------

// Propagation and the reduced-cost tests at child (rounds of them, at least one), with
// the tighter integer bounds recorded on the tree: -1 the child is infeasible, 0
// nothing recorded, else node_record_bounds's result (the count, -2 a pool cannot grow).
int node_child_retighten(BnbContext *ctx, int child, int rounds);

// ---- Objective branching trial ---------------------------------------------------------

struct ObjBranchSides {
  int row = -1;              // pool index of the branch row, -1 none
  double rhs_down = 0.0;
  double rhs_up = 0.0;
  double obj_down = 0.0;     // model sense
  double obj_up = 0.0;
  int continue_down = 0;
  int continue_up = 0;
  int down_equal = 0;
  int up_equal = 0;
  int down_at_corner = 0;
};

// Decides whether node is to be split on a row over an objective group: 0 nothing (no
// row left in the pool unless *err is 2001), 1 branch on the row (inactive in the
// pool), 2 one side was infeasible (the row holds the other side and is active).
int obj_branch_trial(BnbContext *ctx, int col, double frac, double z, const SbChildResult *sb,
                     int isRoot, int node, ObjBranchSides *out, int *err);
// One trial solve of the working model as it stands: 0 solved (*obj valid), 2 solved
// with an untrusted answer, -1 the side is closed, -2 no usable point, -3 no result
// (*err 2001 when memory ran out), -4 the trial's own time allowance ran out.  x
// receives the point (n doubles).
int obj_branch_solve(BnbContext *ctx, double *obj, double *x, int *fracCount, int *basisChanged,
                     int *err);
// The result of a trial solve whose relaxation gave no point: -1 the side is closed,
// -2 no usable answer (every outcome the trial does not know), -3 the search's time
// limit or no memory (*err 2001), -4 the trial's own allowance ran out, 0 with *err set
// for the iteration limit or an interrupt.
int obj_branch_outcome(int outcome, double allowance, double limit, int *err);
namespace branchx {
struct BasisKeeper;
}
// Reloads node's basis (keeper's description) after a trial solve changed it.
void obj_branch_reload_basis(BnbContext *ctx, int node, int basisChanged, const branchx::BasisKeeper &keeper);
// Adds the row sum >= 1 + ... over the n literals as an inactive "BRANCH" pool row with
// flag 8; 1 with *row its pool index, 0 when the pool refused it.
int branch_cut_add(BnbContext *ctx, int n, const int *entries, int *row);

// ---- Branch-row children ---------------------------------------------------------------

// The two children of node on branch row `row` (down: row <= rhs_down or =, up: row >=
// rhs_up or =).  toHeap: queue on the open-node heap, else on the first selected list.
int branch_row_children(BnbContext *ctx, int node, int row, int count, int toHeap,
                        const ObjBranchSides &sides, int *downChild, int *upChild);
// A settled node between node and its parent that activates row for node's subtree.
int branch_row_insert(BnbContext *ctx, int node, int row, int count, int *newNode);

// ---- List branching and set-row children -----------------------------------------------

// The columns whose move off their bound would raise the node's objective most (below
// the root from the objective-significant list, which the selection does not build
// yet: none; at the root from the branching estimates), with the bound value *thr.
void branch_redcost_select(BnbContext *ctx, int *count, std::vector<int> &out, int col, double z,
                           const SbChildResult *sb, int isRoot, double *thr);
// Branches node on the n literals of list: mode 0 children A (every literal at its
// bound) and B (the "BRANCH" row active), mode 1 only B.  *branched 1 when it did;
// *replaced 1 when the column split is to go on at A (mode 0) or B (mode 1).
int branch_list_children(BnbContext *ctx, int node, double frac, int count, int col, int n,
                         const int *list, int *branched, int *replaced, double thr, int mode,
                         int *outA, int *outB);
// The two children of a set-row split of node on row: each fixes one part of the
// row's binaries at 0.  split (per column, >= 1 part A) or null for the context's
// marks; side > 0 makes the row an equality in A, < 0 in B.
int branch_setrow_children(BnbContext *ctx, int node, int count, int col, int row, const int *split,
                           double estA, double estB, int side);

// ---- Shared helpers --------------------------------------------------------------------

namespace branchx {
// Column entries (row, value) of column j over the model rows: the row-activity copy, or
// the working model's own column.
template <typename F> void for_column(const BnbContext *ctx, int j, F f);
// Node creation: a fresh child of parent (depth + 1, parent's bound and basis slot).
int new_child(BnbContext *ctx, int parent, int *out);
// A bin entry at the head of node's chain.
int push_bin(BnbContext *ctx, int node, int value);
// The change that fixes integer column j (integer index k) at its upper bound (raise
// true: the lower bound moves up) or at its lower bound.
BnbChange fixing_change(const BnbContext *ctx, int j, int k, bool raise);
// A settled node between node and its first child that carries the change chg, so that
// the first child inherits one more bound change than the node's own.
int insert_above_first_child(BnbContext *ctx, int node, const BnbChange &chg);
// Queues node on the open-node heap (the current tree's in decomposition mode).
int heap_push(BnbContext *ctx, int node);
// Basis-slot references of the store (nothing when bases are not kept).
void basis_ref_inc(BnbContext *ctx, int slot);
void basis_ref_dec(BnbContext *ctx, int slot);
// The root node of the search, or of the current tree in decomposition mode.
int search_root(const BnbContext *ctx);
// Unless node is the search's root, its basis slot becomes -1.
void basis_reset(BnbContext *ctx, int node);
// The working model's basis, its warm-start code and the node relaxation's measures
// when a pass that solves relaxations begins.  restore() puts them back after the
// pass's solves: the stored basis of node (the search root's for -1) when it has one,
// else the basis saved here (rows added since are basic), so that the next solve
// starts where the node's left off.
struct BasisKeeper {
  explicit BasisKeeper(BnbContext *ctx);
  void restore(int node) const;
  BnbContext *ctx;
  std::vector<int> cols, rows;
  bool saved = false;
  int warmStart = 0;
  double primalInf = 0.0, dualInf = 0.0, primalObj = 0.0, dualObj = 0.0;
};
// The probe deadline of a trial solve (seconds since the search start, -1 none);
// *shortDeadline when it falls before the search's time limit.
double probe_deadline(const BnbContext *ctx, bool *shortDeadline);
// 1 when column j is an integer column with integer bounds 0 and 1.
bool free_binary(const BnbContext *ctx, int j);
// The dive test of the set-row children: true when they wait in the heap.
bool children_to_heap(const BnbContext *ctx, double bound);
// The coefficient of column j in row r of the row-activity copy (0 when j is not in r).
double row_coef(const BnbContext *ctx, int r, int j);
}  // namespace branchx

template <typename F> void branchx::for_column(const BnbContext *ctx, int j, F f) {
  const BbLpData &lp = ctx->lpdata;
  if (j >= 0 && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[j])
      if (e.index >= 0 && e.index < lp.nRows) f(e.index, e.value);
    return;
  }
  const KXmodel w = ctx->work_model;
  const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (w->paiArows[p] >= 0 && w->paiArows[p] < lp.nRows) f(w->paiArows[p], w->padAcoef[p]);
}
