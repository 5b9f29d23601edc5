// The state of one walk down the undo stack in postsolve: the full model's solution
// arrays, extended by the slack columns that presolve appended (kept in the record),
// and the tolerances of the walk.
#pragma once

#include <vector>

#include "kavor.h"
#include "presolve/presolve_record.h"

struct UnwindState {
  PresolveRecord *rec;
  int n, m;
  double *x, *s, *y, *d;
  int *cs, *rs;     // null when no statuses are rebuilt
  double sigma;     // +1 minimise, -1 maximise
  double tolP, tolD;
  // Where the status of a column goes when no status array takes it; one per walk, so
  // that walks on several threads never share it.
  int sink = 0;
  bool col_ok(int j) const { return j >= 0 && j < rec->nCols + rec->slackCount; }
  double &X(int j) { return j < rec->nCols ? x[j] : rec->slackValues[j - rec->nCols]; }
  double &D(int j) {
    return j < rec->nCols ? d[j] : rec->slackValues[rec->slackCount + j - rec->nCols];
  }
  // Status slot of column j; only called when status() holds.
  int *CS(int j) {
    if (j < rec->nCols) return cs ? &cs[j] : &sink;
    return rec->slackBasis ? &rec->slackBasis[j - rec->nCols] : &sink;
  }
  bool status() const { return rec->basisWanted && cs; }
};

// Rules of records 5, 8, 12, 13 and 16 applied to the record that ends at pos / rpos;
// false when the record cannot be read.  *intLen / *realLen receive its lengths where
// they vary.
bool unwind_col_from_row(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                         int *intLen, int *realLen);
bool unwind_merged_cols(UnwindState &u, const int *ints, int pos, const double *reals, int rpos);
bool unwind_dropped_row(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                        int *intLen, int *realLen);
bool unwind_merged_rows(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                        int *intLen);
bool unwind_nl_subst(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                     int *intLen, int *realLen);

// The two parts of a merged-column record: column j1 went into column j2 as
// x_2 + alpha x_1, with the bounds each had at the merge.
struct MergedPieces {
  int j1, j2;
  double L1, U1, L2, U2, alpha;
};
// The merge record into column j that the walk meets first below the record ending at
// pos / rpos; false when there is none or the stack cannot be read.
bool pre_find_merge_into(const int *ints, int pos, const double *reals, int rpos, int j,
                         MergedPieces *p);
// The same, also giving where that record's stack ends below it (*below, *rbelow).
bool pre_find_merge_below(const int *ints, int pos, const double *reals, int rpos, int j,
                          MergedPieces *p, int *below, int *rbelow);
// Whether column j, with bounds [L, U], at value X splits through the merges into it
// below the record ending at pos / rpos with every part on a bound (or free at zero).
bool pre_merged_value_clean(const int *ints, int pos, const double *reals, int rpos, int j,
                            double X, double L, double U, double tolP);
// A value within [L, U] of the merged column that splits with both parts on a bound
// (or free at zero): *v itself when it is one, else the one of smallest magnitude;
// false when there is none.
bool pre_clean_merged_value(const MergedPieces &p, double L, double U, double tolP, double *v);
// The value *v of part 2 when the merged column, not basic, holds X: a split with both
// parts on a bound (or free at zero), also through the merges into j2 below the record
// (ending at pos / rpos), when one exists, else the feasible one with one part at such
// a value and the smallest magnitudes; false when none is feasible.
bool pre_split_nonbasic(const MergedPieces &p, double X, double tolP, const int *ints, int pos,
                        const double *reals, int rpos, double *v);

// Nonbasic columns j < n of status -1 / -2 take the model's lower / upper bound as
// their value, unless that move would change a row activity by more than tolP: such a
// column keeps its value and gets status -4 (superbasic).
void pre_place_nonbasic_columns(KXmodel model, int n, double *x, int *cs, double tolP);

// A forcing row is dropped with a record 12 whose partner-row slot holds one of these
// markers (a plain dropped row has -1 there, a merged one its partner row).  The record
// lists the row's k columns and coefficients, then per column its side: +1 fixed at
// its lower bound, -1 at its upper bound, 0 when its bounds met (no sign condition).
// Ints: columns[k], k, marker, r, 12; reals: coefficients[k], sides[k].
enum ForcingRowMarker {
  FORCING_DUAL_FREE = -2,   // equality row: the dual has any sign
  FORCING_DUAL_NONPOS = -3, // <= row: sigma * y <= 0
  FORCING_DUAL_NONNEG = -4  // >= row: sigma * y >= 0
};
inline bool forcing_marker(int r2) { return r2 <= FORCING_DUAL_FREE && r2 >= FORCING_DUAL_NONNEG; }
struct LpPresolveCtx;
// Pushes the forcing-row record of row r over the given columns, coefficients and
// sides.  1, or 0 when the push failed (nothing reserved).
int pre_push_forcing_row(PresolveRecord *record, int r, int marker, const int *cols,
                         const double *coefs, const double *sides, int k);
// Its rule: the row's dual is picked so that every listed column's reduced cost has the
// sign of the bound it sits at, and either the row or the column that limits the dual
// becomes basic.
bool unwind_forcing_row(UnwindState &u, const int *ints, int pos, const double *reals, int rpos,
                        int *intLen, int *realLen);

// Walks the undo stack from the top into the full model's arrays (x, s, y, d and,
// when given, the statuses cs, rs) from the reduced model's arrays (all null when
// there is no reduced model), then recomputes slacks and reduced costs from the full
// model's data.  1, or 0 when a record of an unknown type was met.
int pre_unwind_stack(PresolveRecord *record, KXmodel model, double *x, double *s, double *y,
                     double *d, int *cs, int *rs, const double *redX, const double *redS,
                     const double *redY, const double *redD, const int *redCs, const int *redRs);

// Primal and dual infeasibility of one solution set (x, s, y, d) of the model; with
// classify the main set's statuses are classified from the values.
void pre_measure_set(KXmodel model, const double *x, const double *sl, const double *y,
                     const double *d, int wantDual, int classify, double *pinf, double *dinf);
// The same for the model's main solution.
void pre_solution_infeas(KXmodel model, int wantDual, int classify, double *pinf, double *dinf);
// Measures a basic solution of the model; 0 when its statuses form a basis, else 2015.
int pre_check_basic_solution(KXmodel model);
// Gives a column restored as free at zero (-3) that has a finite bound the status of
// its place: at lower (-1), at upper (-2) or superbasic (-4).
void pre_settle_free_statuses(KXmodel model);
// Makes superbasic columns basic in place of a basic row of theirs that is tight (or
// that a column of that row alone can make tight), so that the point is the basis's
// basic solution; after pre_settle_free_statuses.
void pre_pivot_superbasics(KXmodel model);

// Recomputes the basic values of the solution record's regular basis from the full
// model's rows, B x_B = b - N x_N, and keeps them when they meet the rows and bounds at
// least as well as the walked point (or within the feasibility tolerance).  True when
// the point changed.
bool pre_resolve_basic_values(KXmodel model);

// Reduced costs of a model with nonlinear terms at (x, y) into d: costs and linear
// entries, with the partials of the objective and of the nonlinear rows (weighted by
// their duals) from the model's evaluation adapter in place of the linear data at the
// nonlinear entries.  0, or 2001 when memory runs out.
int pre_nlp_reduced_costs(KXmodel model, const double *x, double *d, const double *y);
// The nonlinear terms' share of a restored solution (x, y) of a model with nonlinear
// terms: reduced costs d from pre_nlp_reduced_costs, given as the linear ones on entry,
// and, when s is given, row slacks with the nonlinear rows valued by the evaluation
// adapter.  gradOut (may be null) receives what the terms added to each reduced cost.
void pre_nlp_restore_terms(KXmodel model, const double *x, double *s, double *d,
                           const double *y, std::vector<double> *gradOut);
