// The knapsack form of a row that the knapsack row workers share: items of positive
// weight on the distances of columns from one of their bounds, a capacity, and the
// rewrite of the row from new weights.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

struct KnapItem {
  int col;
  bool comp;   // z = u - x (else z = x - l)
  double w;    // weight, > 0
  double range;  // u - l
  bool isInt;
};

enum { KNAP_PACKING = 1, KNAP_COVERING = -1, KNAP_EQUALITY = 0 };

struct KnapForm {
  int row = -1;
  double s = 1.0;  // orientation
  int kind = KNAP_PACKING;
  double c = 0.0;
  std::vector<KnapItem> items;
  int nCont = 0;
};

struct KnapTols {
  double tolB, ft, zt, it;
};
KnapTols knap_tols(const MipPresolveCtx *ctx);

// Row i in orientation s; false when a column's bound needed is infinite.
bool knap_build(const MipPresolveCtx *ctx, int i, double s, KnapForm *f);
// The row from new weights wNew (one per item), capacity cNew and divisor D; entries
// that become 0 leave the row.  The row is flagged inexact with class 9.
void knap_rewrite(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f,
                  const std::vector<double> &wNew, double cNew, double D);
// Fixes item k at its item bound (z = 0); 1, or 0 on memory failure.
int knap_fix_item(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapItem &it);

// Workers of the knapsack row analysis; 0 nothing, 1 changed, 2 changed and columns
// fixed, 3 memory, -1 infeasible.
int mpre_knapsack_normalize(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s);
int mpre_knapsack_cover_patterns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s);
int mpre_knapsack_strengthen(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s);
