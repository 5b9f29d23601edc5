// Room: solution analysis: sensitivity ranges, the explicit dual, verification,
// basis solves and pivots.
//
// Solves with the basis a simplex solve keeps in the model, in the model's own
// (unscaled, unflipped) terms, for the library's own callers.  The exported forms
// are KXdoBTRAN and KXdoFTRAN (basis_solves.cpp); the pivots are in pivots.cpp.
#pragma once

#include <vector>

#include "kavor.h"

struct ExtSolverRecord;

// The external simplex engine that serves the model's LP solves, or null when the
// library's own simplex does.
ExtSolverRecord *opt_external_engine(KXmodel model);

// B x = a with a given sparsely by row: count entries (rows, values), every row in
// 0 .. m-1 and count in 0 .. m.  The result goes by basis position into the caller's
// arrays of m entries each: *outCount entries (outIndex, outValue).  With the
// external simplex engine the engine's sparse FTRAN is used.  0, 2010, 2009 (no
// usable basis or a failed solve), 2012 (a count or index out of range), 2001.
int opt_ftran_sparse(KXmodel model, int count, const int *index, const double *value,
                     int *outCount, int *outIndex, double *outValue);
// y'B = c with c given sparsely by basis position; the result goes by row.  Same
// results as opt_ftran_sparse.
int opt_btran_sparse(KXmodel model, int count, const int *index, const double *value,
                     int *outCount, int *outIndex, double *outValue);

// Dense forms: in has m entries (by basis position for BTRAN, by row for FTRAN) and
// is scaled in place for the solve and scaled back before the return, also when the
// solve fails; out has m entries (by row for BTRAN, by basis position for FTRAN).
// 0, 2010 or 2009.
int opt_btran_dense_scaled(KXmodel model, double *in, double *out);
int opt_ftran_dense_scaled(KXmodel model, double *in, double *out);

// Makes the kept simplex work's factor fit the basis list the work holds: a basis
// load into the work (the crossover basis of an interior-point solve, for one) leaves
// the factor of the basis before it.  0 when the factor fits or was remade, or when no
// internal work is kept; 2009 when the basis cannot be factored.
int opt_fit_kept_factor(KXmodel model);
// True when no internal work is kept or the kept work's factor fits its basis list.
bool opt_kept_factor_fits(KXmodel model);

// The row count that the basis solves work with: the model's rows, plus the cut-pool
// rows of a branch-and-bound working model that holds them apart.
int opt_basis_row_count(KXmodel model);

// The factor by which variable v (column j as j, the logical of row i as nVars + i)
// is scaled in the kept work's problem: the column scale of a column, 1 / row scale
// for a logical; always positive.  An entry e of a solve in the model's terms, from
// entering variable q to the variable basic at p, is the entry e * scale(q) / scale(p)
// of the scaled problem the factor belongs to.  1 when no internal work is kept (or
// the external engine serves the solves).
double opt_basis_var_scale(KXmodel model, int v);

// Scales by which the range scans weigh solve entries against the pivot tolerance,
// one per variable (nVars columns, then the logicals of the model's rows and of
// any further basis rows): those of opt_basis_var_scale; when the kept internal work
// is not scaled on both sides (rows and columns), times the factors that the LP
// scaling gives the work's matrix, so that entries are judged as in a problem scaled
// on both sides.  The external engine's solves keep opt_basis_var_scale.
std::vector<double> opt_basis_weigh_scales(KXmodel model);
