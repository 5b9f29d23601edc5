// The set-row rules of the dual reduction pass 'spd': a row of 0-1 columns with unit
// coefficients read as literals (packing: at most one literal is 1; covering: at least
// one is), the lock class of a column, and the rules for a column with one or two live
// entries in such rows.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

// Lock classes of a live column over its live rows: decreasing it never violates a row
// (3), increasing it never does (4), anything else (0: an equality, both directions
// locked, a nonlinear row, a column that dual arguments must leave alone).
enum { MPRB_LOCK_NONE = 0, MPRB_LOCK_DOWN_FREE = 3, MPRB_LOCK_UP_FREE = 4 };
int mprb_lock_class(const MipPresolveCtx *ctx, int j);

// A literal of a set row: column col as x (sign +1) or as 1 - x (sign -1).
struct MprbLiteral {
  int col;
  int sign;
};
// Row r read as a set row of kind -1 (packing, "sum of literals <= 1", "= 1" for an
// equality) or +1 (covering, "sum of literals >= 1").  Every live entry must be a 0-1
// integer column with a coefficient of magnitude 1.
struct MprbSetRow {
  int row = -1;
  int kind = 0;
  bool equality = false;
  std::vector<MprbLiteral> lits;
};
// Reads live row r as a set row of the given kind; false when it is none.
bool mprb_read_set_row(const MipPresolveCtx *ctx, int r, int kind, MprbSetRow *out);
// The kind a row reads as first: covering for a 'G' row, else packing.
int mprb_first_kind(const MipPresolveCtx *ctx, int r);
// The cost of a literal in the minimising sense.
double mprb_literal_cost(const MipPresolveCtx *ctx, const MprbLiteral &l);
// Column k may move its literal in a set row of the given kind in the direction that
// keeps that row satisfied (down in a packing row, up in a covering row) without
// violating any row.
bool mprb_literal_free(const MipPresolveCtx *ctx, const MprbLiteral &l, int kind);
// Fixes the column of the literal so that the literal takes value v (0 or 1); 1, or 3
// when the undo record cannot be pushed.
int mprb_set_literal(MipPresolveCtx *ctx, MipPresolveCounts *counts, const MprbLiteral &l, int v);
// The literal of column j in a set row (sign 0 when j is not in it).
MprbLiteral mprb_literal_of(const MprbSetRow &row, int j);

// Column j with one live entry in a set row: j, and in a packing row the others with
// it, fixed where the literal costs allow.  0 nothing, 1 fixed, 3 memory.
int mprb_dual_col_singleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j);
// Column j with two live entries, both in set rows: j fixed when cheaper free columns
// can cover both covering rows, columns of two packing rows fixed when j can stand
// for them.  0 nothing, 1 fixed, 3 memory.
int mprb_dual_col_doubleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j);
