// The 'sp3' group over short rows of one column: variable-bound rows of two columns,
// rows that switch a sum of columns with one binary, and the families of such rows on
// one column.  Shared structure tests and the routines of the group.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

// A two-column inequality row r read in its less-or-equal form t_x x + t_o o <= sb
// (t = sense times coefficient).
struct MpreSp3Pair {
  int row = -1, x = -1, o = -1;
  double tx = 0.0, to = 0.0, sb = 0.0;
};
bool mpre_sp3_pair(const MipPresolveCtx *ctx, int r, int x, MpreSp3Pair *p);

inline bool mpre_sp3_binary(const MipPresolveCtx *ctx, int k) {
  return ctx->colCount[k] >= 0 && mpre_is_int(ctx, k) && ctx->lb[k] == 0.0 && ctx->ub[k] == 1.0;
}

// A variable lower bound x >= u y of continuous x over binary y: record of its row.
struct MpreSp3Lower {
  int y, row;
  double u;
};

// Rows x_k <= u_k y (lower bound 0) whose binary y = j switches k: the partners.
struct MpreSp3Partner {
  int k, row;
  double u;
};

// Removes switching rows of binary y that its other switching rows imply; 1 changed.
int mpre_sp3_dominated_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int y);
// Variable lower bounds of x over the binaries of a set row: the bound x takes, the rows
// it then implies, and the remaining rows in one; 1 changed.
int mpre_sp3_lower_bound_set_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int x,
                                  std::vector<MpreSp3Lower> &recs);
// Records of the two-column rows that bound column j from above (side 0) or below
// (side 1) through a binary partner: x <= beta - alpha y (side 0), x >= beta - alpha y
// (side 1); 1 when there are two or more.
struct MpreSp3PairRec {
  int y, row;
  double alpha, beta;
};
int mpre_sp3_collect_pair_rows(const MipPresolveCtx *ctx, int j, int side, std::vector<MpreSp3PairRec> &recs);
// Bounds of j from the set rows over the partners of its pair rows; 1 changed, -1
// infeasible, 3 memory.
int mpre_sp3_upper_family(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j,
                          const std::vector<MpreSp3PairRec> &recs);
int mpre_sp3_lower_family(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j,
                          const std::vector<MpreSp3PairRec> &recs);
