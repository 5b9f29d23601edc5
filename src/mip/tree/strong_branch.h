// Strong branching: tentative solves of the two children of branching candidates, the
// child probe that makes them, the pseudo-cost pre-choice and candidate ordering that
// decide which candidates are tried, and the fixings learnt on the way.
#pragma once

#include "mip/bb_context.h"
#include "mip/tree/node.h"

// One log entry of strong branching: a candidate with both children's results (the
// objective in model sense) and its floor and fraction.
struct SbLogEntry {
  int column;
  SbChildResult down;
  SbChildResult up;
  int floor;
  float fraction;
};

// The strong-branching log of one node (owned by the caller): at most 100 entries.
struct SbLog {
  int count;
  SbLogEntry entries[100];
};

// What one child probe reports besides its code.
struct SbProbeOut {
  double objective;     // the child's objective (model sense) or bound
  int frac_count;       // fractional integer columns of the child's point
  int solved;           // the child relaxation was solved
  int changed;          // bounds beyond the child's own change were changed (and restored)
  int prop_ok;          // the first row-feasibility pass found no infeasible row
  int cutoff;           // the child was cut off by the objective cutoff
  int fixed_count;      // other candidates fixed by the child's propagation
  int resolved_count;   // other candidates integral in the child's point
  double moved;         // total distance those candidates moved
  int rc_rounds;        // propagation rounds that changed something
};

// The objective of every tree but `tree` (0 without trees).
double bnb_other_trees_objective(const BnbContext *ctx, int tree);
// Pseudo-cost update of a solved child in its own direction (up or down): the objective
// change over the reference r per unit of distance, smoothed with weight.
void branch_sb_update_pseudocost(BnbContext *ctx, int j, bool up, double childObj, double dist, double weight,
                                 double r, double bstar, double zbest);
// The slope of a root child's bound (childZ against z) kept in the branching scores.
void branch_sb_root_slopes(BnbContext *ctx, int j, bool up, int value, double z, double childZ);
// The other side of a pruned child as a bound of the node (*node, -1 at the root:
// global), with its conflict-graph and set-row fixings and the row tightening of the n0
// listed candidates; *node follows the fixing node (it stays when tree reordering moved
// the fixing above an ancestor; solved: the pruned child's relaxation was solved).  0,
// or -1 when recording failed or the node became infeasible.
int branch_sb_fix_pruned(BnbContext *ctx, int *node, int j, bool upper, int value, int n0, const int *column,
                         double nb, int solved = 0);

// Position of the best candidate whose pseudo-costs were observed in both directions,
// or -1; the others are moved to the end of the list (*unreliable of them).
int branch_sb_pick_reliable(int n, int *column, int *unreliable, double *fraction, int *floor,
                            BnbContext *ctx, double r);
int branch_sb_pick_by_rule(int n, int *column, int *unreliable, double *fraction, int *floor,
                           BnbContext *ctx, double G);

// Evaluation order of the candidates: positions [start, n) by decreasing ordering score
// (ties by position), [0, start) kept.
void branch_order_candidates(int n, const double *fraction, const int *column, const int *floor,
                             BnbContext *ctx, int *order, double z, int start);
// Exchanges candidates tied by a binary link so that the later partner comes first, then
// moves the candidates of column class 16 to the front of the order (n positions).
void branch_sb_arrange_order(BnbContext *ctx, int n, const int *column, int *order);
void branch_order_by_estimate(int n, const double *fraction, const int *column, const int *floor,
                              BnbContext *ctx, int *order, double G, int start, double z);

// Dual-penalty look at the candidates before strong branching (the first firstCount
// observed in both directions, the secondCount after them not): penalties from the
// tableau rows of the basic candidates seed unobserved pseudo-costs; the position of a
// candidate whose penalties settle the choice (penMin, penMax its smaller and larger
// penalty), or -1.
int branch_dual_penalties(BnbContext *ctx, int firstCount, int secondCount, int *column,
                          int *floor, double *fraction, double threshold, int mode,
                          float *penMin, float *penMax, int *verdict, int node, int *changes);
// The down and up penalty of basic column j with the given fraction from the working
// model's basis (-1 for a side without a blocker).  0; 1 when a side's only blocker
// runs out of range with nothing blocking the other side; -1 when j is not basic or
// the tableau row cannot be formed.
int branch_dual_penalty_pair(BnbContext *ctx, int j, double fraction, double *down, double *up);

// Records the change upper (side != 0) or lower (side 0) bound of j := value.  Without a
// node the change sits on a detached node; with insert set a node carrying it goes
// directly above node (or node's own change of the same side and column is updated);
// otherwise the new node becomes node's first child.  0 or 2001.
int node_add_int_bound_change(int node, int side, int j, int value, BnbContext *ctx, int *newNode,
                              int keepOutcome, int depthAdd, int apply, int insert, double bound);
// Records a bound v of integer column j for node's subtree (global when node is -1).
// 1 when recorded, 0 nothing to do, -2 a pool cannot grow.
int node_record_bound(BnbContext *ctx, int node, int j, int upper, int value);
// Row-tightened bounds of the listed columns (all but position skip) recorded at node;
// the number of changes, -1 infeasible, -2 a pool cannot grow.
int node_tighten_columns(BnbContext *ctx, int node, int skip, int n, const int *column);
// Bounds implied by both children of a candidate (index list of integer columns and
// their (lower, upper) pairs) recorded at node; the number of changes, or -1.
int branch_sb_apply_implied_bounds(BnbContext *ctx, int m, const int *indexList,
                                   const int *boundPairs, int node);

// Probes one child on the working model: mode 0 raises the lower bound of col to value,
// 1 lowers its upper bound to value, 2 fixes it.  The code: 1 integral point (in xOut),
// 0 fractional, 2 a usable bound, -1 infeasible or cut off, -2 no usable answer, -3 a
// stop or out of memory (*err), -4 a limit of the probe itself.  The implied-bound list
// (implCount entries of implCols with (lower, upper) pairs in implBounds) is created by
// the first child and intersected by the second.  The working model and the integer
// bounds are left as they were.
int node_probe_child(BnbContext *ctx, int col, int value, int mode, SbProbeOut *out, int *err,
                     int atRoot, int *implCount, int *implCols, int *implBounds, int *candPos,
                     const int *candFloor, const double *candFrac, int firstSide, int iterLimit,
                     int propagate, double *xOut);

// Strong branching over the count candidates: the position of the chosen one, or -1.
// *node (-1 at the root) follows fixings recorded above it; *outcome 1 or 2 means the
// node changed and must be solved again.
int branch_strong(BnbContext *ctx, int *count, int *column, double *fraction, int *floor,
                  int maxSb, int *node, int *err, int *allowFlag, int *outcome,
                  SbChildResult *result, SbLog *log, int fracCandidates, int mode, int *dropped,
                  int firstRound, unsigned *penaltyErr);

// The implication pass over the primary list (count entries) and the secondary list
// (at the fractional candidate count, *secondaryCount entries): the number of
// candidates removed, -1 when the node is infeasible, -2 when a pool cannot grow.
// *found is 1 when a pass over the primary list removed a candidate.
int branch_implications(BnbContext *ctx, int *count, int *secondaryCount, int *column,
                        double *fraction, int *floor, int *allowFlag, int node, int *found);

// Conflict edges (and at the root, node -1, global bounds) from the globally valid
// tableau row x_j + sum alpha_k x_k + slack terms = b of candidate j, whose slack terms
// range over [slackMin, slackMax] (beyond 1e29: unbounded).  *edges counts the new
// edges.  The number of global bounds recorded, or -2 when a pool cannot grow.
int branch_row_conflicts(BnbContext *ctx, int j, int node, double b, int n, const double *alpha,
                         double slackMax, double slackMin, int *edges);
// What the tableau row x_j + sum alpha_k x_k + sum rho_i s_i = b of candidate j says at
// the node about its other integer columns, the slack s_i ranging over
// [slackLo[i], slackHi[i]] (beyond 1e29: unbounded) and the columns over their node
// bounds: the bounds that move a column's node bound are recorded at node.  The number
// recorded, or -2 when a pool cannot grow.
int branch_row_node_bounds(BnbContext *ctx, int j, int node, int n, const double *alpha, int rows,
                           const double *rho, const double *slackLo, const double *slackHi, double b);
// Implied-bound cuts ("IBOU") at a child's point x for a candidate col with a single
// row entry: the pair cut x_k >= w (x_col - 1) of a two-column row linking a continuous
// column to col (1 added, 0 none), and the cuts of the rows that col's linked partners
// bound (the number added; vals and idx are scratch of cap1 and cap2 entries).
int node_ibou_pair_cut(BnbContext *ctx, int col, const double *x);
int node_ibou_link_rows(BnbContext *ctx, int col, const double *x, double *vals, int *idx, int cap1, int cap2);
int node_ibou_row_cut(BnbContext *ctx, int col, int k, const double *x, double *vals, int *idx, int cap1,
                      int cap2, int nearUpper);
// Reduced-cost fixing in a solved root probe child (status its relaxation status, x its
// point): with an incumbent or cutoff, the integer columns whose move off their bound
// costs more than the child's room get their integer bounds fixed there (row
// activities follow; the probe restores them).  The number fixed.
int node_probe_rc_fix(BnbContext *ctx, int col, int status, const double *x);
// After a root probe of 0/1 column col at value: conflict edges between the probed
// literal and the opposite of each value the child's propagation fixed (childLo/childUp:
// the integer bounds of the child before propagation).  The number of new edges.
int node_probe_implications(BnbContext *ctx, int col, int value, const int *childLo, const int *childUp);
struct ChangeRecord;
// Rows that the probe of 0/1 column col at value leaves slack on the side that can bind:
// one change record per row (col, row, coefficient change, right-hand-side change) that
// moves the slack onto the column, and the measure of how far the records cut into the
// node point x.  The count written (at most capacity).
int node_probe_row_list(BnbContext *ctx, int *countOut, ChangeRecord *records, int capacity, int raised, int col,
                        const double *x, double *measure);
// Applies those records to the rows at the root; 1 when rows changed and the measure
// exceeds 0.5, else 0 (*err 2015 when the working model refused an edit).
int node_probe_strengthen_rows(BnbContext *ctx, int col, int value, const double *x, int *err);
// Relation marks of 0/1 column j from its set rows, variable-bound rows of binaries and
// the conflict graph: colMarks[k] 1 (-1) when x_k must be 0 (1) at x_j = 1, 2 (-2) when
// it must be 0 (1) at x_j = 0; rowMarks[r] (may be null) 1 or 2 by the value of x_j
// under which row r forces its other columns.  The clear routine resets the marks of
// the listed columns and rows.
void branch_mark_binary_relations(int j, BnbContext *ctx, int *rowMarks, int *colMarks);
void branch_clear_relation_marks(BnbContext *ctx, int n, const int *columns, int m, const int *rows, int *rowMarks,
                                 int *colMarks);
