// Dual reductions of the MIP presolve: a column is pushed in the direction its cost
// prefers for as long as no row can become violated.  The lock counts, thresholds and
// slack partners they rest on, the row counters as the steps read them, and the steps
// of the sweep over mixed columns.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

// One row's activity counters: n terms (an inequality's slack counted), nlo and nhi of
// them finite on the minimum and the maximum side, rmin = b - finite minimum part and
// rmax = b - finite maximum part.
struct MpreRowAct {
  int n = 0, nlo = 0, nhi = 0;
  int sense = 0;
  double rmin = 0.0, rmax = 0.0;
};

// The counters of live linear row r (recomputed first when flagged inexact); false for
// a removed or nonlinear row or without counters.
bool mpre_row_act(MipPresolveCtx *ctx, int r, MpreRowAct *act);
// Takes a term with coefficient a on a column with bounds [l, u] out of the counters.
void mpre_act_exclude(MpreRowAct *act, double a, double l, double u);
// Puts a term back, at the bounds [l, u].
void mpre_act_include(MpreRowAct *act, double a, double l, double u);
// Terms other than the slack whose contribution to the minimum (maximum) side is
// infinite.
int mpre_act_open_min(const MpreRowAct &act);
int mpre_act_open_max(const MpreRowAct &act);
// Bounds that row r implies for its column c (coefficient a) from its counters: *lo and
// *up stay at -1e30 and 1e30 where the row gives none (or has no counters).
void mpre_row_implied_bounds(MipPresolveCtx *ctx, int r, int c, double a, double *lo, double *up);
// Coefficient of column j in row r (0 when absent).
double mpre_coef(const MipPresolveCtx *ctx, int r, int j);

// Lock counts over the live inequality rows of every live column and, when
// slackPartner is given (one int per row), 1 + the slack partner of every row (a
// continuous column singleton of the row, the first costing at most costTol in
// magnitude, else the first), 0 when the row has none.
void mpre_lock_counts(MipPresolveCtx *ctx, int *downLocks, int *upLocks, int *slackPartner,
                      double costTol);
// How far column j may be lowered (upper threshold) or raised (lower threshold) before a
// row that it locks in that direction stops holding for every value of the others;
// slack partners cheaper than j may move to give it room (null: none).  Upper: -1e30
// with no down-lock row, 1e30 when one of them gives no threshold.  Lower: 1e30 with no
// up-lock row, -1e30 when one of them gives none.
double mpre_dual_upper_threshold(MipPresolveCtx *ctx, int j, const int *slackPartner);
double mpre_dual_lower_threshold(MipPresolveCtx *ctx, int j, const int *slackPartner);
// The same thresholds without the column's own bound as a cap (down: the upper
// threshold).
double mpre_dual_threshold_raw(MipPresolveCtx *ctx, int j, const int *slackPartner, bool down);
// Column j's bounds contain every value at which the other columns of inequality row r
// can make r tight.
int mpre_row_binds_within_bounds(MipPresolveCtx *ctx, int j, int r);

// Kept bounds: inside the bound pass that gives tightened continuous bounds back at its
// end, every reduction whose proof rests on a current bound copies it here first.
void mpre_keep_col_bounds(MipPresolveCtx *ctx, int j);
void mpre_keep_row_bounds(MipPresolveCtx *ctx, int r);

// State of one sweep shared by its steps.
struct MpreDualSweep {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  std::vector<int> down, up, partner;  // lock counts and slack partners at the sweep's start
  std::vector<int> mark;               // column marks of the two-row step
  std::vector<char> rowMark;           // rows whose columns' bounds the implied-free step kept
  double ztol, ftol, itol, itol5, ktol;
  int changed = 0, removed = 0;
  // Census of the column being visited.
  int E0 = 0, E1 = 0, D = 0, U = 0, lastD = -1, lastU = -1;
};

// What the implied-free test found for a column: free (its bounds absent or implied
// by its rows), a class-12 row among them, the equality row it could leave through and
// the rows giving its implied lower and upper bounds (-1 none).
struct MpreImpliedFree {
  int free = 0, class12 = 0, eqRow = -1, loRow = -1, upRow = -1;
};
// 1 when column j is free and has an equality row or is a merged duplicate-column
// member, else 0 (also at a nonlinear row).
int mpre_implied_free_test(MipPresolveCtx *ctx, int j, MpreImpliedFree *out);
// End of a column visit: the bounds an implied-free column rests on are kept.
void mpre_dual_implied_free_step(MpreDualSweep *S, int j);

// Tolerances, lock counts and slack partners of a sweep over the working model.
void mpre_dual_sweep_init(MpreDualSweep *S, MipPresolveCtx *ctx, MipPresolveCounts *counts);

// Cost preference of column j: its cost times the objective sense.
inline double mpre_pref(const MipPresolveCtx *ctx, int j) { return ctx->lp->objSign * ctx->cost[j]; }
// New bounds of a column by the rules of the mixed-column steps (integer columns
// rounded, small moves and large values refused); 1 applied, 0 not, 3 memory.
int mpre_dual_apply_ub(MpreDualSweep *S, int j, double v, bool fixWhenMet);
int mpre_dual_apply_lb(MpreDualSweep *S, int j, double v, bool fixWhenMet);
// Mixed columns: the census and the steps with equality rows; 0 or 3.
int mpre_dual_mixed_eq(MpreDualSweep *S, int j, bool *handled);
// Mixed columns without equality rows (steps on rows of both directions, two-row
// integer columns, the lattice step, rows made equalities); 0 or 3.
int mpre_dual_mixed_ineq(MpreDualSweep *S, int j);
// Knapsack equalities: integer upper bounds from the attainable totals of class-25
// rows; the status 0, 1 (bounds moved) or 3.
int mpre_knapsack_equalities(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> *condLower,
                             int *status);
// Sums and smallest steps of an all-integer row, by sign of the coefficients.
struct MpreIntRowStats {
  double rhs = 0.0;  // right-hand side less the columns with equal integer bounds
  struct Side {
    int cols = 0, bins = 0, nLo = 0, nUp = 0;
    double sumLo = 0.0, sumUp = 0.0;  // |a| l and |a| u over finite bounds
    double minA = 0.0, secA = 0.0, maxA = 0.0;
    bool hasSec = false;
  } pos, neg;
};
int mpre_int_row_stats(const MipPresolveCtx *ctx, int row, double scale, MpreIntRowStats *st);
