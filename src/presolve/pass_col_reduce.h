// Equality-row and single-column reductions of LP presolve, called on single rows and
// columns by the column reductions, the forcing-row pass, the parallel-column pass and
// the dual-bounds pass.  Results: -1 infeasible, -2 unbounded, 3 an undo push failed,
// otherwise 0 when nothing was done and 1 or 2 when something was.
#pragma once

#include <vector>

#include "presolve/presolve_ctx.h"

// Walks rows[0..n-1] and reduces the linear equality rows among them that hold one or
// two live entries: a singleton row fixes its column (appended to *fixedList) and goes;
// a doubleton row with a column singleton substitutes that column out, after which the
// other column o gets the single-column reductions.  o is appended to *list (once,
// marked[o] records it) when it still has live entries, and to *fixedList when those
// reductions removed it.  1 when anything changed, 0 when not, or a failure code.
int pre_eq_row_pass(LpPresolveCtx *ctx, int n, const int *rows, std::vector<int> *fixedList,
                    std::vector<char> *marked, std::vector<int> *list);

// Single-column reductions of column j: crossed bounds, an empty column fixed by the
// sign of its cost, a column singleton substituted out through its equality row when
// the row implies its bounds (or through a doubleton row onto the row's other column),
// a column of a singleton equality row fixed, and a column whose bounds met fixed.
// -1, -2, 3, or the number of effects (a bound change or fixing counts 1, a
// substitution 1 more); 2 also when the column was fixed at the end.
int pre_col_reduce_lp(int j, LpPresolveCtx *ctx);

// Shared pieces of the doubleton substitutions.

// Bounds that x_c in [lc, uc] implies on x_o through ac x_c + ao x_o = b; a side exists
// only when the bound of x_c it comes from is finite (inside +-1e30).
struct PreImpliedBounds {
  bool hasLo = false, hasHi = false;
  double lo = -BB_INF, hi = BB_INF;
};
PreImpliedBounds pre_doubleton_implied(double b, double ac, double ao, double lc, double uc);

// Whether the bounds that x_c implies on x_o cannot move onto o: a side beyond -+1e8
// that would tighten o's bound (its rounding would swamp o's data), or a side at or
// beyond the infinity where o has no bound (o would take no bound there, and the finite
// bound of x_c that the side comes from would be lost).
bool pre_doubleton_too_wide(const LpPresolveCtx *ctx, int o, const PreImpliedBounds &imp);

// Whether pivot ac is too small against the other coefficient ao of a doubleton row to
// substitute x_c = (b - ao x_o) / ac when x_c also sits in another row: postsolve
// recovers x_c from x_o with the error of x_o magnified by |ao / ac|, and that row
// receives it, so a pivot a thousand times smaller than ao would give a point far from
// the basic solution of the basis reported with it.
bool pre_doubleton_pivot_tiny(double ac, double ao);

// Start basis after column c left through doubleton row r onto column o: when c and r
// were nonbasic and o basic, o takes the bound that c's bound implies on it.
void pre_doubleton_start_basis(LpPresolveCtx *ctx, int r, int c, int o, double ac, double ao);

// Tightens the bounds of column o to the implied ones (counters updated); true when a
// bound moved.
bool pre_tighten_to_implied(LpPresolveCtx *ctx, int o, const PreImpliedBounds &imp);

// Column j appears only in equality row r (coefficient a) and the row implies its
// bounds: j is computed from the row in postsolve, the row goes, and j's cost moves
// onto the other columns of the row (c_q -= c_j a_q / a).  PRE_R_REMOVED, or
// PRE_R_NOMEM when an undo push failed.
int pre_substitute_col_singleton(LpPresolveCtx *ctx, PresolveRecord *record,
                                 PresolveCounts *counts, int j, int r, double a);

// Whether substituting column j out through equality row r would move j's cost onto a
// column with nonlinear objective terms (evaluated by the full model's function, which
// sees no moved cost); such a substitution must not be made.
bool pre_cost_onto_nonlinear_objective(const LpPresolveCtx *ctx, int j, int r);

// Rebuilds row r's activity counters when they are flagged inexact.
void pre_row_sync(LpPresolveCtx *ctx, int r);

// Whether column j may be fixed or substituted: it carries no nonlinear term, or the
// context does not protect such columns.
inline bool pre_col_reducible(const LpPresolveCtx *ctx, int j) {
  return !ctx->protectNonlinear || !(ctx->work->colFlags[j] & BB_ROW_NONLINEAR);
}
