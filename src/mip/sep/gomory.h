// The Gomory pass of a cut round: fractional basic columns are ranked, their tableau rows
// formed by BTRAN as multipliers on the rows of the working LP, and each row handed to
// the Gomory generator ("GMRY", "GMRY RU", "GMRY RD") and to the mixed-integer Gomory
// pass ("MIGC"); the loose-cut purge that the pass may run at the root first.
#pragma once

struct BnbContext;
struct CutCandidate;
struct CutStats;
struct CutWorkspace;

// One tableau pass.  cutLimit, cutsAtStart and *added make the room (cutLimit -
// cutsAtStart - *added); valueArea / indexArea (their first n entries are the column
// marks, zero between uses) are the pass's work areas; minEff the efficacy a cut must
// exceed.  *result: -1 when the node is proven infeasible, else the last row's outcome
// (raised by one when the held cut is added at the end).  0, or 2001, 2016, 2017, 2023.
// The counter of the MIP record that a tableau cut's tag adds to (-1: none).
int tab_counter_of_tag(const char *tag);
int tab_gomory_driver(BnbContext *ctx, CutWorkspace *work, int cutLimit, int cutsAtStart, int *added,
                      void *unused, int capV, int capI, double *valueArea, int *indexArea, double minEff,
                      CutStats *stats, int *result, int mask, CutCandidate *roundCand, int roundFlag, int unusedInt);

// The callback poll of the pass: every 100 list positions from position 200 on.
inline bool tab_gomory_poll_due(int position) { return position > 100 && position % 100 == 0; }

// ---- Candidate scores and tableau-row multipliers --------------------------------------
// The tableau row of basis position r1 (plus that of r2 >= 0) as multipliers on the rows
// of the working LP (index m + k: pool cut k); below the root the multipliers of active
// skip-flagged cuts and of rows flagged 0x80000 are set to 0.  KXdoBTRAN's result.
int tab_btran_rows(BnbContext *ctx, int r1, int r2, int *count, int *rows, double *values);
// x_j - trunc(x_j) of every basic integer column (0 for a nonbasic one), by integer index.
void tab_int_frac_parts(const BnbContext *ctx, const double *x, const int *colStatus, float *out);
// Per model row: for set rows (classes 3 and 15) the sum of |d| over their unfixed
// columns (divided by count + 1 beyond five columns), else 0.
void tab_row_activity_scores(const BnbContext *ctx, const CutWorkspace *work, const double *x, const double *d,
                             double *out);
double tab_column_row_score(const BnbContext *ctx, int j, const double *rowScores);

// ---- The per-row work of the pass ------------------------------------------------------
// What the pass hands down with every tableau row.
struct TabRowRound {
  BnbContext *ctx;
  CutWorkspace *work;
  double *x;               // the node point (reflections are undone before returning)
  const int *colStatus;
  const int *rowStatus;
  int *colMarks;           // n, zero between uses
  int *rowMarks;           // one per row of the working LP (restricted aggregation)
  double minEff;
  int *added;              // the round's added-cut counter
  int limit;               // cut_add_cut's limit (compared with *added)
  CutStats *stats;
  CutCandidate *held;      // the pass's held best cut
  double *effSum;
  int position;            // list position and candidate column
  int column;
  int successes;
  int mask;
  CutCandidate *roundCand;
  int *objectiveFlag;
  int lengthLimit;         // -1 none
  int maxRowLength;
  int *nnzAdded;           // nonzeros of the cuts added
};

// One tableau row (multipliers y on rows) through the Gomory generator and the
// mixed-integer pass.  mode 0 main, 1 restricted.  -2 work areas too small, -1 the row
// proves the node infeasible, 0 nothing, 1 a cut or candidate, 2 a cut added (or an
// implied bound).  *rowLength: the length of the row handed to the mixed-integer pass.
int tab_gomory_row_dispatch(TabRowRound &rr, int K, const int *rows, const double *y, int capV, int capI,
                            int *indexArea, double *valueArea, int mode, int pairRow, int r1, int r2,
                            int *rowLength);

// The Gomory generator on one tableau row: the plain aggregation goes to the round
// candidate (as a row over columns), the rounded "GMRY RU" / "GMRY RD" cuts to the pool
// or, as "GMRY", to the held candidate.  -2 areas too small (capA <= 3n or capB <= n),
// 0 nothing, 1 a candidate above the minimum efficacy recorded, 2 a cut added.
int gmry_cut_from_row(TabRowRound &rr, int count, const int *rows, const double *w, int capA, int capB,
                      int *idxArea, double *valArea, const double *slack);

// The mixed-integer Gomory cuts of one explicit tableau row over columns and slacks.
struct MigcRow {
  double rhs;
  int valid;               // 1: columns ascending, slacks after them
  int nnz;
  const int *indices;
  const double *coefs;
  int capV, capI;
  double *valueArea;
  int *indexArea;
  int longRowLimit;
  int pairRow, r1, r2, mode;
};
int migc_separate_tableau_row(TabRowRound &rr, const MigcRow &row);
// The cut-family mask the mixed-integer pass gets for a row of nnz entries: rows above
// 1000 entries lose the families 4 and 8.
inline int tab_migc_mask(int mask, int nnz) { return nnz > 1000 ? mask & ~(4 | 8) : mask; }

// ---- Loose-cut purge -------------------------------------------------------------------
// At the root: deletes inactive counted cuts far from tight at the LP point (normalised
// slack above 0.1, at least 10 nonzeros), keeps the basis of the others, re-solves
// (*status: the relaxation status) and raises *cutLimit by the number deleted, which it
// returns.
int tab_purge_loose_cuts(BnbContext *ctx, int *basisArea, int *listArea, int *cutLimit, int *status);
