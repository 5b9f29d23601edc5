// Quadratic terms and second-order cones through MIP presolve: the closing cone pass
// and the parts of the reduced model that carry the terms and cones over.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

struct QcTermList;

// A term a * x_col in working row row, left by a quadratic row term whose other column
// was fixed.
struct MpreLinearEntry {
  int row, col;
  double value;
};

// The quadratic terms of the reduced model (reduced rows, -1 the objective, and reduced
// columns) and the linear entries they leave on working rows and columns.
struct MpreReducedQuad {
  std::vector<int> row, col1, col2;
  std::vector<double> value;
  std::vector<MpreLinearEntry> linear;
};

// The cones of the reduced model: types, starts (one more than the cones) and members.
struct MpreReducedCones {
  std::vector<char> types;
  std::vector<int> starts, members;
};

// The cone pass: per cone (status 0 kept, -1 dropped) with the members that presolve
// fixed: a cone whose members are all fixed is dropped (or the model is infeasible), a
// head fixed at 0 forces the other members to 0, and the fixed heads and nonzero fixed
// members of a kept cone come back as live columns.  MPRE_NONE, MPRE_REDUCED,
// MPRE_INFEASIBLE or MPRE_NO_MEMORY.
int mpre_pass_spc(MipPresolveCtx *ctx, KXmodel model, MipPresolveCounts *counts, std::vector<int> *status);
// The quadratic pass: a continuous column x_j with one live entry, in an equality row
// that implies its bounds, and one objective term w x_j x_p is replaced through its row
// when the square term of x_p that this makes is convex; the new terms go into list
// (merged with those of earlier calls), x_j and its row leave (record 5).
// MPRE_NONE, MPRE_REDUCED (columns substituted) or MPRE_NO_MEMORY.
int mpre_pass_spq(MipPresolveCtx *ctx, KXmodel model, MipPresolveCounts *counts, QuadTermList *list);

// Per working row of lp, the loaded columns that occur nonlinearly in it (counts has
// lp->nRows entries, buffer room for one column's nonlinear rows: lp->nRows ints).
void mpre_nlp_row_counts(KXmodel model, const BbLpData *lp, int *counts, int *buffer);

// The loaded model's quadratic terms cut to the reduced model (rowMap and redIndex map
// working rows and columns to reduced ones, -1 when removed); terms on fixed columns go
// into the working objective constant, costs and right-hand sides, or out->linear.  0,
// or 2015 for a term the reduced model cannot hold (a removed row whose columns both
// survive).
// Terms of the columns that substituted marks (the quadratic pass's flags, may be null)
// are dropped: the pass's own terms stand for them.
int mpre_reduce_qterms(MipPresolveCtx *ctx, const QcTermList &terms, const std::vector<int> &rowMap,
                       const std::vector<int> &redIndex, MpreReducedQuad *out,
                       const std::vector<int> *substituted = nullptr);
// The quadratic pass's terms added to the objective terms of out (reduced columns):
// equal pairs summed, the others appended after the objective terms.  1 merged, 0 when
// a term names a removed column (out unchanged).
int mpre_merge_extra_qterms(const MipPresolveCtx *ctx, const QuadTermList &list, const std::vector<int> &redIndex,
                            MpreReducedQuad *out);
// The kept cones with their surviving members renumbered; 0, or 2015 when a member
// went that the cone cannot do without (a head, or a member not fixed at 0).
int mpre_reduced_cones(MipPresolveCtx *ctx, KXmodel model, const std::vector<int> &status,
                       const std::vector<int> &redIndex, MpreReducedCones *out);

// The evaluation forwarders (mpre_fde_forward, mpre_hess_forward): their user data
// is the presolve record (whose model is the loaded model).  Installs
// both on R with the record's work blocks and maps (colMap: reduced column -> working
// column, rowMap: working row -> reduced row or -1); nothing unless the loaded model
// has nonlinear data and a function callback and R a nonlinear pattern.  0 or 2001.
int mpre_nl_forward_install(PresolveRecord *rec, KXmodel model, KXmodel R, const int *colMap, int newCols,
                            const int *rowMap, int nRows);

// The loaded model's nonlinear pattern (per column its nonlinear rows with the matrix
// coefficient there, and the objective's nonlinear columns) and the pattern of the
// reduced model built from it (reduced rows and columns).
struct MpreNlPattern {
  std::vector<int> begin, len, rows, obj;
  std::vector<double> coef;
  std::vector<char> rowNonlinear;  // per loaded row: 1 when some column is nonlinear in it
  std::vector<int> redBegin, redLen, redRows, redObj;
};
// Reads the loaded model's pattern; 0 or an error code.
int mpre_nl_read_pattern(KXmodel model, MpreNlPattern *nl);
// Reduced column k of working column j, whose entries start at rows[start]: the
// surviving nonlinear rows of j that those entries lack join with the loaded
// coefficient, and j's surviving nonlinear rows become k's reduced pattern.
void mpre_nl_reduce_column(MpreNlPattern *nl, int j, int k, const std::vector<int> &rowMap, std::vector<int> &rows,
                           std::vector<double> &vals, int start);
// The loaded model's function of row (-1 the objective) at x in loaded columns: its
// whole left-hand side, or the nonlinear objective.  False when the callback fails.
bool mpre_nl_value(KXmodel model, int row, const double *x, double *value);
