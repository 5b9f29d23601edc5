// State of one call of the conflict-graph pair step 'sgc', shared by its files: the
// driver (gub_sgc.cpp), the pair tables (gub_sgc_pairs.cpp) and the set-row and
// tightening stages of a column (gub_sgc_column.cpp).
//
// For the column j under treatment every binary neighbour c in the conflict graph
// carries relation bits, the union over the edges found:
//   2  x_j - x_c     x_j + x_c <= 1
//   4  x_j - ~x_c    x_j <= x_c
//   8  ~x_j - x_c    x_c <= x_j
//   16 ~x_j - ~x_c   x_j + x_c >= 1
#pragma once

#include <unordered_set>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/gub.h"

enum { SGC_B2 = 2, SGC_B4 = 4, SGC_B8 = 8, SGC_B16 = 16 };
enum { SGC_EQUAL = 1, SGC_COMPLEMENT = 2 };
// Most substitution pairs one call hands over.
constexpr int SGC_MAX_PAIRS = 250;

// How a row holding x_j and x_c is read.
enum SgcKind { SGC_SET, SGC_COVER, SGC_GENERAL };

struct SgcPair {
  int j, c, kind;  // kind SGC_EQUAL: x_c = x_j; SGC_COMPLEMENT: x_c = 1 - x_j
};

struct SgcRun {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  ConflictGraph *g = nullptr;
  int N = 0;             // columns of the graph (literal k + N is x_k = 0)
  double tau = 1e-7;     // feasibility tolerance
  double zeta = 1e-10;   // zero tolerance
  int changed = 0;       // the model changed
  int removed = 0;       // an entry left a row, or a row was cut down or rewritten
  // Column j and its rows: 1 + the position of row i in column j's list (0: no mark, or
  // the row has been dealt with), and per row the neighbours met through bits 2 or 4
  // (x_j side) and 8 or 16 (~x_j side).
  int j = -1;
  std::vector<int> pos, sideX, sideNX, marked;
  std::vector<int> bits, nbrs;
  // Set rows not holding x_j: neighbour entries met, in order of first visit.
  std::vector<int> setCount, setList;
  std::vector<int> subst;    // c (equal) or -1 - c (complementary), for column j
  std::vector<int> ext;      // rows to extend by x_j (i) or ~x_j (-1 - i)
  std::vector<SgcPair> pairs;
  std::unordered_set<long long> recorded;  // pairs taken, by (smaller, larger) column
  // The neighbour under treatment: a pending fixing, a substitution flag and the
  // first edge a set row states (to be deleted).
  int fixCol = -1;
  double fixVal = 0.0;
  int flag = 0;
  int edgeBit = 0;
  // Row kinds cached for the current state of the rows (any edit or fixing starts a
  // new epoch).
  int epoch = 1;
  std::vector<int> kindEpoch;
  std::vector<signed char> kindOf, kindRho;
};

// The coefficient of x_j in row i through the row's position mark (0 when absent).
double sgc_coef_j(SgcRun *R, int i);
// Row i's kind and orientation (+1, or -1 for a row stored negated).
SgcKind sgc_row_kind(SgcRun *R, int i, int *rho);
// Fixes live column k at v; 1, or 3 when the undo record cannot be pushed.
int sgc_fix(SgcRun *R, int k, double v);
// A pending fixing of k at v found with the current neighbour (the first one holds).
void sgc_pend_fix(SgcRun *R, int k, double v);
void sgc_flag(SgcRun *R, int kind);
// Edits of rows holding x_j and x_c start a new epoch of row kinds.
inline void sgc_touch(SgcRun *R) { ++R->epoch; }

// Row i holds x_j (coefficient a) and x_c (b), neighbour bits B: the pair tables of set
// rows, cover rows and general rows.  1 when the scan of c's rows ends here.
int sgc_set_row_pair(SgcRun *R, int i, int c, double a, double b, int B, int rho);
int sgc_cover_row_pair(SgcRun *R, int i, int c, double a, double b, int B, int rho);
int sgc_general_row_pair(SgcRun *R, int i, int c, double a, double b, int B);
// Finite sides of a row from its counters.
bool sgc_min_finite(const MpreRowAct &act);
bool sgc_max_finite(const MpreRowAct &act);

// The set rows met around column j (fixings, extensions, conflict edges from equality
// rows) and the tightening of j's own rows; 0, or a failing status.
int sgc_column_set_rows(SgcRun *R);
int sgc_column_tighten(SgcRun *R);
