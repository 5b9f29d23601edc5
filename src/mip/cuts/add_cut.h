// The one set of rules through which every cut of branch and bound enters the pool,
// and the separator that derives a clique cut from one all-binary knapsack row.
#pragma once

#include "kavor.h"

struct BnbContext;
struct CutCandidate;

// Cut classes, decided by the cut's tag.
enum {
  CUT_CLASS_NONE = 0,
  CUT_CLASS_GUB = 1,
  CUT_CLASS_FLOW = 2,
  CUT_CLASS_LIFT = 3,
  CUT_CLASS_PLANLOC = 4,
  CUT_CLASS_DISAGG = 5,
  CUT_CLASS_GMRY = 7,
  CUT_CLASS_COFR = 8,
  CUT_CLASS_GCDC = 9,
  CUT_CLASS_OBJ = 10,
  CUT_CLASS_MIGC = 12,
  CUT_CLASS_COV = 13,
  CUT_CLASS_ONEBIN = 14,
  CUT_CLASS_BINROW = 15,
  CUT_CLASS_BRANCH = 16,
  CUT_CLASS_SB = 17,
  CUT_CLASS_HEU = 18,
  CUT_CLASS_CARD = 19,
  CUT_CLASS_WH = 20,
  CUT_CLASS_GLB = 21,
  CUT_CLASS_FLOP = 22,
  CUT_CLASS_IBOU = 23
};

// Results of cut_add_cut.
enum { CUT_ADD_REFUSED = -1, CUT_ADD_ADDED = 1, CUT_ADD_NO_ROW = 2 };

// Column flag of the context's row data: the column is used by a knapsack clique cut or
// a separator in the current pass.
constexpr unsigned CUT_COLF_USED = 0x20;

// The class of a tag (0 for an unknown or missing tag).
int cut_class_of_tag(const char *tag);

// Adds the row sum values[i] x[indices[i]] (sense) rhs as a pool cut.  senseCode: 0 'E',
// negative 'G', positive 'L'.  tol: coefficients at or below it are ignored by the
// tests; keepTiny goes to the pool; rowShift (per row, optional) is updated when a
// one-column row at the root fixes its column; countFlag asks for statistics.
// 1 added (the counter grows), 2 no row added, -1 refused.
int cut_add_cut(BnbContext *ctx, int budget, int senseCode, double tol, double rhs, int nnz,
                const int *indices, const double *values, int *counter, int keepTiny,
                double *rowShift, int countFlag, const char *tag);

// The caller's bound record for sep_knapsack_clique_cuts.
struct CutRowBounds {
  const double *lb;
  const double *ub;
  int *rowDone;  // per row: set when the row can yield no further clique cut
};

// Derives a clique cut, or implications (literals forced false) when no clique is
// possible, from one all-binary knapsack row.  -1 refused by the add-cut rules, 0 no
// cut, 1 added, 2 no row added.
int sep_knapsack_clique_cuts(BnbContext *ctx, const CutRowBounds *bounds, int nnz,
                             const int *indices, const double *values, double *coefficientsOut,
                             double rhs, int senseCode, const double *x, double minViolation,
                             int *counter, int budget, double *scratch, CutCandidate *implications,
                             int row);
