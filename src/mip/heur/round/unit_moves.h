// Unit moves of an integer point with one-row repair (used by fix-and-round and the
// candidate rounding).
#pragma once

struct BnbContext;

// Moves integer columns one unit the way their cost prefers: a move that breaks no row
// is taken when it gains, one that breaks one row is repaired in that row.  The number
// of moves and repairs made.
int rnd_unit_moves(BnbContext *ctx, double *x, double *r, double *obj, double tol);
// Repairs row i, which moving column j (coefficient a in the row, at position pos of
// j's entries) to t would violate, by flips of other 0/1 columns of the row while the
// whole change gains.  0 when nothing changed, else the repairs made (j is then at t).
int rnd_repair_one_row(int i, int j, int pos, double a, double t, BnbContext *ctx, double *x,
                       double *r, double *obj, double tol, double objTol);
