// Elimination kernels of the 'eli' pass and the work record they share: the pivot
// choice for one column, the acceptance check of a substitution and the substitution
// itself on the working model (costs, right-hand sides, coefficients with their
// fill-in, objective constant, row activity counters and, for a doubleton pivot row,
// the bounds of the other column).  Undo records are pushed by the pass, not here.
//
// During the pass both copies of the matrix stay usable: a column keeps only its live
// entries (an entry taken out is replaced by the column's last one), and every column
// entry knows the position of the same entry in its row's vector, so that a changed
// coefficient is written into the row-wise copy in constant time.  An entry taken out
// of a column leaves a zero in its row's vector; fill-in is appended to both.  The
// pass compacts and rebuilds both copies when it ends.
#pragma once

#include <utility>
#include <vector>

#include "presolve/presolve_ctx.h"

// Row flags used by the pass besides those of the working data.
enum {
  ELI_ROW_LISTED = 8,       // the row is in the candidate row list
  ELI_ROW_DROPPED = 0x800   // a coefficient of the row was dropped to zero
};

// Column marks of the pass.
enum {
  ELI_COL_FREE = 2,       // free or implied free
  ELI_COL_EXAMINED = 4,   // the pivot choice has looked at the column
  ELI_COL_FILL = 8,       // refused for fill (see fillNeed)
  ELI_COL_REFUSED = 16    // refused by the acceptance check
};

// Results of the two phases of the pass.  The two "pool exhausted" codes never occur
// with growable vectors but stay part of the interface.
enum {
  ELI_R_NONE = 0,
  ELI_R_DONE = 1,
  ELI_R_POOL_AFTER = 2,
  ELI_R_POOL_BEFORE = 3,
  ELI_R_PUSH_AFTER = -2,
  ELI_R_PUSH_BEFORE = -3
};

// A gathered column or row: indices and values of its live entries.
struct EliVec {
  std::vector<int> index;
  std::vector<double> value;
  int size() const { return static_cast<int>(index.size()); }
  void clear() {
    index.clear();
    value.clear();
  }
  void push(int i, double v) {
    index.push_back(i);
    value.push_back(v);
  }
};

struct EliWork {
  std::vector<unsigned char> colMark;     // ELI_COL_* per column
  std::vector<int> fillNeed;              // net fill the column needed when refused for fill
  std::vector<std::vector<int>> rowPos;   // rowPos[k][t]: position of entry t of column k in its row
  std::vector<double> rowMax;             // largest live magnitude per row
  std::vector<int> colPos;                // gathered column: row -> position + 1, 0 when absent
  std::vector<unsigned char> visit;       // per row, work marks of the check and substitution
  std::vector<int> rowList;               // candidate rows (flag ELI_ROW_LISTED)
  // Quadratic data: columns of objective terms and (column, row) pairs of row terms.
  std::vector<unsigned char> objNonlinear;
  std::vector<std::pair<int, int>> nlColRows;
  bool nlUnknown = false;                 // the terms could not be read: refuse around them
  double zt = 1e-10;                      // zero tolerance
  double ft = 1e-7;                       // feasibility tolerance
  EliVec col, row, other;                 // gather buffers of the pass
};

// Sets up the work record for the working data of ctx: compacts the column-wise copy,
// rebuilds the row-wise copy with the position map, resets the rows flagged inexact,
// fills rowMax and reads the quadratic data.  The candidate row list is left empty.
void pre_eli_work_init(LpPresolveCtx *ctx, EliWork *work);

// Gathers the live entries of column c (live rows, nonzero values); with withMap the
// position map colPos is set for them and must be cleared with pre_eli_clear_map.
void pre_eli_gather_col(const LpPresolveCtx *ctx, EliWork *work, int c, EliVec *out, bool withMap);
void pre_eli_clear_map(EliWork *work, const EliVec &col);
// Gathers the live entries of row i (live columns, nonzero values) and sets rowMax[i].
void pre_eli_gather_row(const LpPresolveCtx *ctx, EliWork *work, int i, EliVec *out);

// Picks the equality row through which column j (gathered in colVec) would be
// substituted out and decides whether j is free or implied free.  1 when j may go
// through *pivotRowOut, else 0; *pivotRowOut is -1 when no row qualifies.  Sets column
// mark 4, and mark 2 when free.
int pre_eli_choose_pivot(const LpPresolveCtx *ctx, EliWork *work, int j, const EliVec &colVec,
                         int maxRowLen, int fillBase, double threshold, int countLimit,
                         int *isFreeOut, int *pivotRowOut);

// Checks the substitution of j through row p (colVec: column j with its position
// map; rowVec: row p).  1 when acceptable; *fillOut receives the estimated net change
// in nonzeros and *needOut the number of new entries.
int pre_eli_check(const LpPresolveCtx *ctx, EliWork *work, int p, int j, int *fillOut,
                  int *needOut, const EliVec &colVec, const EliVec &rowVec, double apj,
                  int isFree);

// Substitutes j out through row p on the working data (both matrix copies and the
// counters are updated in place); rows left with one or two entries are appended to
// the candidate row list.  *fixCandidateOut is the other column of a doubleton pivot
// row when its bounds now differ by less than the zero tolerance, else -1.  The
// caller pushes the undo records, lowers the column count and removes row p.
void pre_eli_substitute(LpPresolveCtx *ctx, EliWork *work, int p, int j, const EliVec &colVec,
                        const EliVec &rowVec, double apj, int isFree, int *fixCandidateOut);

// Ends the pass on the matrices: the column-wise copy keeps the live entries of the
// live columns, and both copies are rebuilt from it with ascending indices.
void pre_eli_merge(LpPresolveCtx *ctx);
