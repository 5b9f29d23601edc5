// Row and column reductions of the simple MIP presolve passes: singleton, forcing and
// doubleton rows, singleton columns, bound tightening, the knapsack and coefficient steps
// and the dual reductions.  Declared apart from the presolve context, which
// mip_presolve.h holds; that header includes this one, so either may be included.
#pragma once

#include "presolve/mip/mip_presolve.h"

// ---- Row and column reductions of the simple passes --------------------------------
// Column j may take part in dual arguments and substitutions: live, linear, not in a
// cone, and the model has no sets or semicontinuous columns tying it to others.
bool mpre_col_reducible(const MipPresolveCtx *ctx, int j);
// Fixes live column j at v (integer columns at the nearest integer); 1, or 0 on memory
// failure.
int mpre_fix_at(MipPresolveCtx *ctx, int j, double v, MipPresolveCounts *counts);
// Row i with one live entry a x (sense) b becomes a bound of x (integer columns rounded
// inward); the caller removes the row.  -1 infeasible, 1 done.
int pre_singleton_row(MipPresolveCtx *ctx, int row);
// Inequality row i tested against its activity range: 1 it holds for every value of
// its columns (with a margin for columns that only just keep it), -1 it holds for none
// even after its counters were recomputed, 0 otherwise.
int pre_row_redundancy(MipPresolveCtx *ctx, int row);
// Row reductions over the listed rows (entries: row, and the value the row was listed
// with; 0 looks at an empty row only): empty and singleton rows, forcing rows, equality
// doubletons, bounds from rows of at most maxLen entries (skipCol left alone) and rows
// that their counters prove redundant.  Bounds that a removed row rests on are kept.
// 0 nothing, 1 changed, 2 a column substituted, -1 infeasible, 3 memory.
int pre_row_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int skipCol,
                       const std::vector<MpreEntry> &rows, int maxLen);
// Row i has every term at the bound that attains its activity limit b: the columns
// are fixed there.  1 fixed, 0 not forcing, 3 memory.
int pre_forcing_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row);
// Equality row with two live entries, one of them a column singleton k: k is
// computed from the other column j (record 5) once j's bounds keep k within its own.
// 0 nothing, 1 bounds moved only, 2 substituted, -1 infeasible, 3 memory.
int pre_doubleton_equation(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row);
// Column j removed through its row i, j = (b - rest) / a (record 5), its cost folded
// into the row's other columns; the row is removed too unless keepRow.  1, 0 memory.
int pre_push_row_record(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, int col,
                        int keepRow);
// A column with one live entry: dual fixing, an inequality row made an equality, the
// substitution of an implied free column, the doubleton equation and the half-free
// column that turns its equality row into an inequality (allowSlack).  A column with
// 0 or 2..20 live entries: dual fixing by its locks.  0 nothing, 1 row changed, 2 the
// column went, -1 infeasible, -2 an improving direction without limit, 3 memory.
int pre_col_singleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int col, int allowSlack);

// Column pass of the singleton group: empty, singleton and dual-fixable columns.
int mpre_core_column_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int mode,
                                int *outFlag);
// Bound tightening: the full pass ('coe') and the light pass; 0, 1 changed, -1, 3.
int mpre_pass_coe(MipPresolveCtx *ctx, MipPresolveCounts *counts, int round);
int mpre_pass_coe_light(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Coefficients of inequality rows tightened on integer columns where the row stays
// slack at one end of the column's range: the sum of a change flag and a removal flag.
int mpre_tighten_int_coefs(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// The same along the variable-bound records x >= V*y (x = 0 at y = 0); the change flag
// plus the removal flag.
int mpre_tighten_vub_coefs(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Rows over integer columns read as knapsacks: normalised, clipped, divided by their
// common divisor, with conflict edges between binaries that overfill them; the largest
// worker result (0..2), 3 memory, negative infeasible.
int mpre_knapsack_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Implied-integer columns take integral bounds; 0, 1, -1, 3.
int mpre_round_implied_int_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Relaxed columns take the bounds their rows imply again (they are given back at the
// end of the full pass unless kept); 1 tightened, 0 nothing, -1 infeasible.
int mpre_relaxed_implied_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// A model reduced to one knapsack row ('spk'): columns fixed by the greedy solution's
// reduced costs.  0, 1 fixed, 3 memory.
int mpre_pass_spk(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Columns locked in one direction by all their rows go to their preferred bound; 0, 1,
// -2 an improving direction without limit, 3 memory.
int mpre_dual_fix_one_sided(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// One sweep of dual reductions over the columns (from the last with reverse): the sum
// of a change flag and a removal flag, -1 infeasible, 3 memory.  Inside the full bound
// pass it copies the bounds its reductions rest on into the kept bounds.
int mpre_dual_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int reverse);
// The singleton and set-row group ('sp1', 'spb', 'spk'); a MipPresolveStatus.
int mpre_pass_sgs(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, int *changed);
int mpre_bound_step_is_full(int count, int force);
