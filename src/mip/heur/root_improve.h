// The root improvement search: the time budget of its sub-MIPs, exclusion rows that
// cut settled neighbourhoods off, and the root re-solve that follows them.
#pragma once

#include "mip/bb_context.h"

// Time budget of a sub-MIP with k columns fixed (c: the classed free integers of the
// caller, 0 when it has none): *T the minimum time, *R and *R2 the time left, in
// seconds.  When the model's shape asks for a stronger nested search, the working
// model's KX_IPARAM_MIP_HEULEVEL is raised above the value read on entry.
void heu_submip_time_budget(BnbContext *ctx, double *T, double *R, double *R2, int k, int c);

// Puts the row sum coef[i] x[idx[i]] >= rhs into the working model and re-solves the
// root.  A one-column row on an integer column (outside a node's cut loop) becomes a
// bound change; any other row a "HEU" pool row, added only while *cutsAdded is below
// cutRoom.  resolve: re-solve the root relaxation afterwards (up to four times with
// propagate: node propagation and probing in between; *fixCount grows by their
// fixings).  noRow: add nothing and only re-solve.  *rowIndex: the pool index of the
// added row, -1 when none; improved: the incumbent improved just before (for the first
// probing).  *finished 1 when the root became infeasible or cannot beat the incumbent;
// *errorCode 2001, 2017 or 2023.  Returns 0 (nothing added, or a re-solve ended
// abnormally), 1 (a bound was tightened) or 2 (a row was added).
int heu_add_exclusion_row(BnbContext *ctx, int cutRoom, int *cutsAdded, int nnz, const int *idx, const double *coef,
                          double rhs, int *errorCode, int *finished, int resolve, int propagate, int *fixCount,
                          int *rowIndex, int improved, int noRow);
