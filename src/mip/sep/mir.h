// The mixed-integer rounding routine that the Gomory cuts, the row separation chain and
// the path-flow separator share: one valid inequality over columns and row slacks in
// bound form (every variable in [0, range]) becomes a rounding cut that the LP point
// violates, or nothing.
#pragma once

struct BnbContext;
struct CutWorkspace;

// Rounds the base row sum coefs[i] z_i (<= when sign > 0, >= otherwise) rhs.  Entry i is
// indices[i]: a column j < n with z = x[j] - lb[j], or the slack n + r of row r (model
// rows, then pool cuts) with z = |slack[r]| (0 without slack values); ranges[i] bounds
// z (1e30: none; 0 or less: the entry is fixed).  work (may be null) supplies the
// variable-bound links of the columns.  The cut goes to cutOut (by position), *rhsOut and
// *senseOut: +1 a <= cut, -1 a >= cut, 0 none.  tol is the rounding tolerance, minEff
// the efficacy a cut must exceed; scratch (scratchLength doubles) holds the searches'
// work.  stopAfterMode1 keeps the cut of the first complementing mode; callerFlag
// restricts the mixed search (see the divisor choice).  The base row is left exactly as
// it came in.
void mir_round_row(BnbContext *ctx, CutWorkspace *work, int count, double *coefs, const double *x,
                   const double *slack, const double *lb, double rhs, int sign, const double *ranges,
                   double *cutOut, double *rhsOut, int *indices, int *senseOut, double tol, double minEff,
                   double *scratch, int scratchLength, int stopAfterMode1, int callerFlag);
