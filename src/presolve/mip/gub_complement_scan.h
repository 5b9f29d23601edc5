// State of one call of the complement-pair and containment scan of a set row g.
#pragma once

#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/gub_overlap.h"

constexpr int GUB_SCAN_PAIRS = 100;

struct GubScan {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  const GubScanLists *L = nullptr;
  int g = -1;
  double sg = 1.0;
  int *marks = nullptr;
  int changed = 0;
  int shift = 0;                  // mark offset of the third-row equality rule
  std::vector<int> gCols;         // every column g held
  std::vector<int> buf;           // literals collected for a listed row
  GubIntPair pairs[GUB_SCAN_PAIRS];
  int P = 0;

  int gn() const { return ctx->conflicts ? ctx->conflicts->n : 0; }
  bool removed(int i) const { return mpre_row_removed(ctx, i); }
  bool equality(int i) const { return ctx->lp->rowSense[static_cast<size_t>(i)] == MPRE_SENSE_E; }
  int act(int i) const {
    return ctx->lp->termCount.empty() ? gub_live_length(ctx, i) + (equality(i) ? 0 : 1)
                                      : ctx->lp->termCount[static_cast<size_t>(i)];
  }
  const std::vector<MpreEntry> &row(int i) const { return ctx->lp->rowMatrix[static_cast<size_t>(i)]; }
  // g's coefficient on column c (0 when g lacks it).
  double ag(int c) const { return gub_row_coef(ctx, g, c); }
  // Entry (c, v) of row i with sign si holds g's literal on c.
  bool same_as_g(int c, double v, double si) const { return v * si * ag(c) * sg > 0; }
  void remark_g() {
    const auto &r = row(g);
    for (size_t p = 0; p < r.size(); ++p)
      if (r[p].value != 0.0 && ctx->colCount[static_cast<size_t>(r[p].index)] >= 0)
        marks[r[p].index] = -static_cast<int>(p + 1);
  }
  void clear_g() {
    for (int c : gCols) marks[c] = 0;
    for (const MpreEntry &e : row(g)) marks[e.index] = 0;
  }
  // Literal of column c (coefficient times orientation as) set to 0; 1 or 3.
  int fix0(int c, double as) {
    if (gub_set_literal(ctx, counts, c, as, 0) != 1) return MPRE_NO_MEMORY;
    marks[c] = 0;
    changed = 1;
    return 1;
  }
  void edge(int a, int b) {
    if (ctx->conflicts && a >= 0 && b >= 0) cgraph_add_edge(ctx->conflicts, a, b, 1, 3 * ctx->n);
  }
  int lit(int c, double as) const { return as > 0 ? c : c + gn(); }
  // The hit entry of row w, or -1.
  int hit_entry(int w) const {
    if (L->stale) return w;
    return L->rowItem && L->rowItem[w] > 0 ? L->rowItem[w] - 1 : -1;
  }
};


// Phase 1, the rows holding one of g's flagged columns with the opposite literal; 0 go
// on, or the status to return.
int gub_scan_complement_pairs(GubScan *S);
