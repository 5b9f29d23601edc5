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

// Equality over integer items: an item that never fills the row alone leaves room for
// the smallest other weight, which bounds it; 1 when a bound moved, 3 memory.
int knap_equality_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f, const KnapTols &t,
                         double wmin, int nMin);
// Equality over integer items with weights near multiples of one unit: the items
// that cannot take part are fixed; 0, 1 fixed, -1 no item can (infeasible), 3 memory.
int mpre_knapsack_equality_unit(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f,
                                const KnapTols &t);
// Packing row over integer items: the small items (below the capacity) sorted, then
// lifted, or (all binaries when allBin01) the smallest raised beside the first cover.
// w2 receives every new weight; true when one changed.
bool knap_lift_small(const MipPresolveCtx *ctx, const KnapForm &f, const KnapTols &t, double wmin, bool allBin01,
                     std::vector<double> *w2);

// Workers of the knapsack row analysis; 0 nothing, 1 changed, 2 changed and columns
// fixed, 3 memory, -1 infeasible.
int mpre_knapsack_normalize(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s);
int mpre_knapsack_cover_patterns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s);
int mpre_knapsack_strengthen(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s);
