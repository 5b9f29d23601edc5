// Lifted GUB cover cuts.  A GUB is a set row of binaries (at most one of its literals
// is 1): a model row of class 3 or 15, or a clique cut of the pool.  A knapsack row over
// binaries has its binaries assigned to disjoint GUBs; a cover of the row is chosen and
// lifted sequentially, every GUB acting as one multiple-choice group of the knapsack
// tables.  Rows whose continuous columns reach the GUBs only through variable upper
// bounds are first rewritten over binaries.
#pragma once

#include <vector>

struct BnbContext;
struct CutWorkspace;
struct CutScratch;

// The GUBs of a round and the column-to-GUB incidence.
struct GubIncidence {
  std::vector<int> gubRow;    // per GUB number: model row below m, or m + pool index
  std::vector<int> colStart;  // n + 1 starts into colGub
  std::vector<int> colGub;    // GUB numbers per column, in list order
  // Per GUB number: the count of a row's binaries in it and its score (zero between rows).
  std::vector<int> count, score;
};

// The row handed to the lifting: its entries (only those with posMap > 0 are binaries of
// the row, numbered 1, 2, ... in row order), the orientation sign s of a model row
// (+1 for rows already in less-or-equal form), the side (1 less-or-equal, 2
// greater-or-equal of an equality) and the right-hand side b of that side after the other
// columns were bounded.
struct GubRow {
  int nnz = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double s = 1.0;
  int side = 1;
  double b = 0.0;
};

// Lifted GUB cover of the row; 1 with the cut sum pi_j x_j <= pi_0 in the outputs
// (integral coefficients, position order, no zeros), 0 no cut violated by vmin, -1 when
// a lifting table would need more than 2L entries.  The counts and scores of inc are zero
// again on return.
int gub_cover_lift(BnbContext *ctx, const GubRow &row, const int *posMap, const double *x, const double *lb,
                   const double *ub, GubIncidence &inc, double eps, double vmin, int L, int gmax, int *outNnz,
                   double *outRhs, std::vector<double> *outCoef, std::vector<int> *outCols);

// Rewrites the row (count, columns, coefficients, right-hand side in place) into a
// knapsack row over binaries: variable upper bounds substitute continuous and general
// integer columns, other columns move to the right-hand side at the bound that keeps the
// row valid, repeated binaries merge, and the row is scaled.  side -1 reads the row as
// greater-or-equal.  posMap (per column, may be null) receives the slot of every placed
// column.  0 when rewritten (the count may be 0), 3 (side -1) or 2 when the row cannot be
// made a knapsack row.  The row index is not read.
int sep_knapsack_row_subst(BnbContext *ctx, int *nnz, int side, int *cols, double *coefs, double *rhs,
                           CutWorkspace *work, const double *x, int row, int *posMap);
// The same for a row in less-or-equal form; 0 or 2.
int knapsack_row_subst_le(BnbContext *ctx, int *nnz, int *cols, double *coefs, double *rhs, CutWorkspace *work,
                          const double *x, int *posMap);

// The GUB cover separator of a cut round: lifted GUB cover cuts of the knapsack rows
// whose binaries meet the GUBs, and of rows rewritten by variable-bound substitution.
// cutLimit and *count the add-cut budget and the running count; vminRows and vminSubst
// the least violations of cuts from model rows and from rewritten rows.  The number of
// cuts added, or -1 when the GUB list came out empty.
int sep_gub_cover_cuts(BnbContext *ctx, CutWorkspace *work, const double *x, int cutLimit, int *count,
                       double vminRows, double vminSubst);
