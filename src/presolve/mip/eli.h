// State and steps of the elimination pass 'eli': columns substituted out through
// equality rows (or inequality rows that an optimum leaves tight) within a fill limit
// that grows over the sweeps.  The pass owns its marks and work vectors for one call.
#pragma once

#include <vector>

#include "presolve/mip/dual.h"

// Column marks of one call.
enum {
  ELI_COL_ELIGIBLE = 2,  // the pivot-row choice found the column eliminable
  ELI_COL_SEEN = 4,      // the pivot-row choice looked at the column
  ELI_COL_FILL = 8,      // refused for fill (the fill is in colFill)
  ELI_COL_REFUSED = 16   // refused for another reason
};
// Bit of the first word of a column's record: the column was refused for fill beyond the
// limit, later calls do not list it while it has more than two live entries.
constexpr unsigned ELI_WORD_FILL_LIMIT = 0x100;
// Bit of the first word cleared when a column's rows change.
constexpr unsigned ELI_WORD_ROWS_SEEN = 16;

struct EliPass {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  double ztol = 1e-10, ftol = 1e-7, itol = 1e-6;
  int mode = 0, fillMax = 100, classFlag = 0, mostlyContinuous = 0;
  int n = 0, m = 0;
  std::vector<unsigned char> colMark, rowMark;
  std::vector<int> colFill;
  std::vector<double> rowMax;
  std::vector<int> dbl;           // equality rows with two live entries
  std::vector<char> inDbl;        // row is in dbl
  std::vector<char> rowChanged;   // a coefficient of the row vanished since the last list
  std::vector<int> colScratch;    // per column, zero between uses
  std::vector<int> rowPos;        // per row: position + 1 in A, 0 when absent
  std::vector<int> rowPref;       // per row: nonzero prefers the row for integer-like columns
  std::vector<MpreEntry> A, B, W; // column j's entries, the pivot row's, one more row
  int E = 0;                      // eliminations of this call
  int infeasible = 0;
  // Rows that a pivot left with one entry (at most 100) and columns whose bounds met.
  std::vector<int> singletonRows, fixList;
};

// Live entries (live row, live column, nonzero value) of column j / row i; *max the
// largest magnitude (may be null).
void mprb_eli_load_col(EliPass *P, int j, std::vector<MpreEntry> *vec);
void mprb_eli_load_row(EliPass *P, int i, std::vector<MpreEntry> *vec, double *max);
// The row's live count: its live entries plus one for an inequality's slack.
int mprb_eli_row_len(EliPass *P, int i);
// Column j is integer or treated as integer.
bool mprb_eli_int_like(const EliPass *P, int j);
bool mprb_eli_nonlinear_col(const EliPass *P, int j);
// A's index map (rowPos) set / cleared.
void mprb_eli_index_A(EliPass *P, bool set);

// The pivot row of column j (A loaded): 1 chosen (*kind 1 ordinary, 2 set-row pair;
// *row, *rowLen), 0 none, 2 j fixed by its implied bounds, -1 infeasible (flag set),
// -3 a fixing failed.
int mprb_eli_choose_pivot_row(EliPass *P, int j, int rowLenMax, int fillBound, int *kind, int *row,
                              int *rowLen);
// Row i with one live entry turned into a bound: 0 not a singleton, ~i infeasible, 1
// done, 3 a fixing failed.
int mprb_eli_singleton_row(EliPass *P, int i);
// Inequality row i bounds j, made tight, on one side (1) or both (2); 0 not; *a = a_ij.
int mprb_eli_dual_row_test(EliPass *P, int j, int i, double *a);
// A set-partitioning row of binary j whose other literals a second set row covers: 1
// and *row, or 0 and -1.
int mprb_eli_set_row_pair(EliPass *P, int j, int *row);

// Substituting j through r (A and B loaded): 1 acceptable, *fill the net change of
// nonzeros, *otherRow j's second row when it has two, else -1; 0 refused.
int mprb_eli_check_pivot(EliPass *P, int r, int j, double arj, int setPair, int *fill, int *otherRow);
// Divides row i by factor; rowMax[i] follows.
void mprb_eli_scale_row(EliPass *P, int i, double factor);

// Substitutes j out through r (record pushed by the caller): 0 or 1, -1 infeasible, 3
// memory, or a singleton-row result.  Columns whose bounds met go to P->fixList.
int mprb_eli_pivot(EliPass *P, int r, int j, double arj, int otherRow);
// Cheap reductions left by a substitution through a row with columns B: 0, 1, 3, or a
// negative merge result.
int mprb_eli_singleton_cleanup(EliPass *P, int otherRow);
// Continuous column singletons cols of row i with equal cost per unit coefficient
// merged; 0, 1, 3 memory.
int mprb_eli_merge_parallel_singletons(EliPass *P, int i, const std::vector<int> &cols);
int mprb_cmp_ratio_tol(const void *a, const void *b);

// The two kernels: 0, 1 changed, 2 / 3 no room after / before a change, -2 / -3 a
// record or fixing failed after / before a change, other negative values infeasible
// (the flag set, changed returned).
int mprb_eli_columns(EliPass *P, const std::vector<int> &cand, int F, int Lint, int Lcont);
int mprb_eli_doubleton_rows(EliPass *P, int F);
