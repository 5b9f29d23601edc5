// The state of one walk down the undo stack in postsolve: the full model's solution
// arrays, extended by the slack columns that presolve appended (kept in the record),
// and the tolerances of the walk.
#pragma once

#include "kavor.h"
#include "presolve/presolve_record.h"

struct UnwindState {
  PresolveRecord *rec;
  int n, m;
  double *x, *s, *y, *d;
  int *cs, *rs;     // null when no statuses are rebuilt
  double sigma;     // +1 minimise, -1 maximise
  double tolP, tolD;
  bool col_ok(int j) const { return j >= 0 && j < rec->nCols + rec->slackCount; }
  double &X(int j) { return j < rec->nCols ? x[j] : rec->slackValues[j - rec->nCols]; }
  double &D(int j) {
    return j < rec->nCols ? d[j] : rec->slackValues[rec->slackCount + j - rec->nCols];
  }
  // Status slot of column j; only called when status() holds.
  int *CS(int j) {
    static int sink;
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

// Walks the undo stack from the top into the full model's arrays (x, s, y, d and,
// when given, the statuses cs, rs) from the reduced model's arrays (all null when
// there is no reduced model), then recomputes slacks and reduced costs from the full
// model's data.  1, or 0 when a record of an unknown type was met.
int pre_unwind_stack(PresolveRecord *record, KXmodel model, double *x, double *s, double *y,
                     double *d, int *cs, int *rs, const double *redX, const double *redS,
                     const double *redY, const double *redD, const int *redCs, const int *redRs);
