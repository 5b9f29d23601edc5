// The MIP presolve passes: the pass loop and its core reductions, the singleton,
// coefficient, duplicate, elimination, dual and probing passes, and the closing passes on
// costs.  Declared apart from the presolve context, which mip_presolve.h holds; that
// header includes this one, so either may be included.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

// ---- Pass loop ---------------------------------------------------------------------
int mpre_pass_loop(MipPresolveCtx *ctx, int level, int *changed, MipPresolveCounts *counts,
                   int firstCall, int secondFirstCall);

// Core reductions (sp1) over rows and columns; a MipPresolveStatus.
int mpre_core_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Substitutions through equality row r with column singletons: the variable-bound
// substitution of a three-entry row and the split over the row's only binary; 0
// nothing, 1 changed, 2 a column substituted, 3 memory.
int mpre_row_singleton_substitutions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r);
// A variable-bound row of column j: x_j <= ratio y (literal y) or x_j <= ratio (1 - y)
// (literal ~y); 1 found (row set), 0 none.
int mpre_find_vub_row(int j, const MipPresolveCtx *ctx, int *lit, int *row, double *ratio, double tol);
// Marks (in marks, for the columns marked 8) what the binary y's other rows force: 2 /
// 4 zero when y is 0 / 1, 128 / 0x100 a lower bound (in stored) when y is 0 / 1; their
// number.
int mpre_mark_binary_implications(MipPresolveCtx *ctx, int y, std::vector<unsigned> &marks,
                                  std::vector<double> &stored);
// Column j leaves through row r (record 5); with literals the row becomes the
// variable-bound row sum of the listed distances <= U y (binaryLit y) or U (1 - y)
// (binaryLit ~y), else it goes.  1, or 3 on memory failure.
int mpre_split_singleton_over_binary(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int r,
                                     const std::vector<int> &lits, int binaryLit);

// 'sca': continuous columns far from zero shifted to a lower bound of 0, rows of tiny
// coefficients scaled by a power of two, zero coefficients dropped; 0, 1 changed, 2
// changed and coefficients dropped, 3 memory.
int mpre_pass_sca(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Integer columns on [l, l + 1], l != 0, shifted into binaries (record 9); 0, 1, 3.
int mpre_shift_to_binary(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// 'spi': implied-integer columns take integral bounds and, beside integer columns in an
// equality row, become integer columns; 0, 1, -1 infeasible, 3.
int mpre_pass_spi(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Sums of nonnegative columns bounded by a key column leave the rows that switch the key
// with a binary; 1 when coefficients went, else 0.
int mpre_pass_vub_aggregate(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Rows divided by the divisors of their coefficients (see row_gcd_scaling.cpp); rowInt
// (may be null) receives 1 for the rows over integer columns with integral
// coefficients.  1 changed, 0 not, -1 - r equality row r cannot be met, 3 memory.
int mpre_row_gcd_scaling(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<char> *rowInt, int mode,
                         int flag);
// 'spe': equality knapsacks in the given orientation (+1 or -1); 1 changed, 0, 3.
int mpre_pass_spe(MipPresolveCtx *ctx, MipPresolveCounts *counts, double orientation);
// Coefficients that are numerically zero or negligible in their rows; 2 when any went.
int mpre_drop_tiny_coefs(MipPresolveCtx *ctx, MipPresolveCounts *counts);

// 'sp4' over equality rows (late: the loop's later sweeps); changed plus merged, -1, 3.
int mpre_pass_sp4(MipPresolveCtx *ctx, MipPresolveCounts *counts, int late);
// Target row plus a multiple of equality row so that a column in exactly the two rows
// leaves one of them; 0 nothing, 1 combined, or a singleton result outside 0..2.
int mpre_combine_rows_on_doubleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int late);
// Continuous columns k and q (both y >= 0 without upper bound, k with the positive
// coefficient in row r) merge into k = y_k - y_q (record 8); 0, or 3.
int mpre_merge_continuous_pair(MipPresolveCtx *ctx, MipPresolveCounts *counts, int k, int q, int r);
// Every other row of column c holds with c at its lower (s = 1) or upper (s = -1) bound
// whatever the others take, c moving away only tightens it, and c2 is not in it.
int mpre_other_rows_hold_at_bound(MipPresolveCtx *ctx, int c, int r, int s, int c2);
// The 'sp3' group over variable-bound rows and their families (genInt: general integer
// columns too); -1, 0, 1, 3.
int mpre_pass_sp3(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, int genInt);

// State of the duplicate and variable-bound steps, kept by the pass loop.
struct MpreDupState {
  int dcpRuns = 0, drpRuns = 0, dcpLimit = 3, drpLimit = 3;
  int lastPass = -1;      // 5 'spd', 6 'dcp', 7 'drp', 9 'sp4'
  int changed = 0;        // the matrix changed since the working data were refreshed
  int refreshed = 0;
  int dcpTurn = 0, drpSucceeded = 0, sweepSuccess = 1, intRowFlag = 0, coreRuns = 0;
  int sobChanged = 0;     // the first 'sob' pass has changed the model in this call
  int eliRuns = 0;        // 'eli' runs in this call
  int *dcpArmed = nullptr, *drpArmed = nullptr;
};
// 'dcp' and 'drp' under their repeat limits, after a refresh of stale working data;
// 0 go on, 3, a negative status, 4 or 5.
int mpre_pass_dup(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreDupState *st);
// 'spd' with the core reductions after each success; 0, 1, 2, 3, negative, 4, 5.
int mpre_pass_spd(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreDupState *st);
// The bounded columns of variable-bound rows shifted to a lower bound of 0; 0, 1, 3.
int mpre_shift_vub_partners(MipPresolveCtx *ctx);
// Passes of the duplicate and variable-bound group that change nothing yet.
int mprb_dup_columns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int run);
int mprb_dup_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// 'eli': columns substituted out through equality rows (and inequality rows an optimum
// leaves tight) within a fill limit that grows to fillMax over the sweeps.  mode 0, or
// 1 for integer columns only with one live entry (above 1: continuous columns without
// the implied-integer mark only); mostlyContinuous: fewer than one column in ten is
// integer; classFlag 0: a continuous column in a class-12 inequality row is not
// substituted through a longer row.  0, 1 changed, 3 memory; *infeasible set when a
// row cannot be met.
int mprb_eliminate(MipPresolveCtx *ctx, MipPresolveCounts *counts, int mode, int fillMax, int mostlyContinuous,
                   int classFlag, int *infeasible);
// Column j, which equality row r determines, goes into j's other rows and the
// objective and leaves with r (record 5); 1, 0 when j is not in r, 3 memory.
int mprb_substitute_through_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j);
// Equality set rows of two binaries among the listed rows: one binary becomes the
// other's complement, x_s = beta - rho x_f, and leaves with the row; 0, 1, 3 memory.
int mprb_substitute_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts, const int *rows, int nRows);
// 'spd': dual reductions over columns locked in one direction (noEquality: no row is
// made an equality); 0, 1, -2 unbounded if feasible, 3 memory.
int mprb_dual_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int noEquality);

// 'pro': probing of the integer columns (probe_pass.cpp); the arguments are those of
// the pass wrapper below.  The changed flag (0 or 1), -1 infeasible, 3 or more failure.
int mprb_probe_binaries(MipPresolveCtx *ctx, MipOptions *opts, double *work, int *iwork,
                        PresolveRecord *rec, int runIndex, int *changedOut, int generalMode, int effort,
                        int noLimits, int allowFill, MipPresolveCounts *counts, int level, int preselect,
                        int *statusOut, int workSize);
// State of the probing step of the pass loop.
struct MpreProbeStep {
  int round = 0;      // probing round counter (earlier runs of the engine)
  int done = 0;       // completed probing steps
  int sign = 0;       // sign of the last probing result
  int finished = 0;   // probing is finished for this call
};
// The probing step: the engine up to three times, its log line "pro" (code 4).  0 go
// on, 3 memory, negative infeasible, 4 or 5 stop.  *roundChanged is set when probing
// reduced the model.
int mpre_pass_pro(MipPresolveCtx *ctx, MipPresolveCounts *counts, int *roundChanged, int skip, int level,
                  int repeatSwitch, MpreProbeStep *st);
// Relations x_s = a x_f - b between two columns, given as two-entry rows f, s after the
// working model's rows (rows m .. m + P - 1, the state in their sense entries), are
// applied: s leaves the model (record 5).  0 nothing, 1 substituted, 2 memory.
int mprb_substitute_pairs(MipPresolveCtx *ctx, MipPresolveCounts *counts, int P);

// 'sp5': integer columns of two live entries, one in an equality row of three entries
// (equality forming, fixings, cancellation of the pair, substitution from a set row);
// 0 nothing, 1 changed, 3 memory.
int mpre_pass_sp5(MipPresolveCtx *ctx, MipPresolveCounts *counts);

// The closing set-row group of the first call: 'sgc' on a refreshed working model
// (with level bit 0x80), then the binary flags of live integer columns on [0, 1]; a
// MipPresolveStatus.
int mpre_final_gub_passes(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level);
// The pass group at the start of the first pass loop: core reductions, 'coe' (or its
// light form), coefficient clean-up, 'sgc', the core reductions again and the
// variable-bound loop, each logged when it changed the model; the working model is
// rebuilt and reclassified after a successful variable-bound loop.  0 done, -1
// infeasible, -2 unbounded if feasible, 3 memory, 4 or 5 stop.
int mpre_restart_pass_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreRestartCells *cells);
// The pass loop runs the group in place of the closing set-row group when set (off:
// see restart_group.cpp).
extern bool mpre_restart_group_on;
// 'sp2': appended zero-cost singletons whose equality implies a side of their bounds
// leave, their rows inequalities again; 1 when one left, 3 memory.
int mpre_pass_sp2(MipPresolveCtx *ctx, MipPresolveCounts *counts);
int mpre_pass_sps(MipPresolveCtx *ctx, MipPresolveCounts *counts);

// ---- Closing passes on costs ---------------------------------------------------------
// A common cost of the literals of an equality set row (class 3 or 15) moves into the
// objective constant; 1 when costs changed, else 0, 3 memory.
int mpre_pass_spg_final(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Continuous columns with costs above 1e7 and 1e8 times the smallest cost scaled down
// by 10, 100 or 1000 (record 10); 0 nothing, 1 scaled, 3 memory.
int mpre_scale_big_costs(MipPresolveCtx *ctx, MipPresolveCounts *counts);
