// The set-row overlap phase of the 'spg' step: one set row g against the set rows and
// GUB items that share its binaries.  Opposite-literal fixing against rows holding two
// of g's columns, the complement scan, then a greedy GUB cover of g (each group taken
// from the item that holds most of what is left) and the reductions the finished cover
// allows: literals that clash with every group fixed or added to g, dominated rows
// removed, and an equality set row subtracted from the row that holds its largest group.
//
// Marks (colPos) while g is worked on: -(p + 1) for g's column at position p of the
// copy of g taken when the cover starts (fixings erase entries from the live rows, so
// positions refer to that copy), the group label once the column is absorbed.
#pragma once

#include <unordered_map>
#include <vector>

#include "presolve/mip/gub.h"

// What the caller lends the phase.  Every work array is zero between calls and is
// zero again on return (except after a failure status).
struct GubPhaseALists {
  // The step's item lists (gub_items_build / gub_items_fill): per item its row (r, -1 - r
  // for a class-6 item, -1 - nrows - r or below once retired), per row 1 + its set-row
  // item (may be null; only handed on), per column (ctx->n + 1 begins) the items of the
  // column.  With stale set the lists are not read: the rows are the items.
  int *itemRow = nullptr;
  int itemCount = 0;
  const int *rowItem = nullptr;
  const int *colItemBegin = nullptr;
  const int *colItems = nullptr;
  int stale = 0;
  // The list of the items sharing a column with g (itemBufCap ints); null: carved from
  // intWork.
  int *itemBuf = nullptr;
  int itemBufCap = 0;
  // Per column: colPos (marks above), colWork (layer marks of the anchor row); per item
  // (or per row when stale, max(rows, items)): itemHits; per row: rowWork.
  int *colPos = nullptr;
  int *itemHits = nullptr;
  int *colWork = nullptr;
  int *rowWork = nullptr;
  // Int scratch: the first L ints (g's entries) hold the entry kinds, then the item list
  // (without itemBuf), the absorbed positions (when the rest has room for L more), and
  // the rest is scratch for the complement scan and the literal merge.
  int *intWork = nullptr;
  int intWorkCap = 0;
  // The record buffer of the overlap reductions (recCap ints).
  GubExtensionRecord *recs = nullptr;
  int recCap = 0;
  // Columns the phase fixed (ncols + nrows ints, may be null); from index ncols on the
  // rows of the GUB groups (and the candidate rows of the tie rule), which the complement
  // scan also uses as its row buffer of groupRowCap ints.
  int *touchedCols = nullptr;
  int *touchedCount = nullptr;
  int groupRowCap = 0;
  // 1 in the closing pass over the set-row items: touchedCount is kept, fixings of the
  // mixed-polarity rule are recorded as +(c + 1) (set c to 1) or -(c + 1) (set c to 0)
  // instead of made, selection is by overlap only and the two-row and multi-row rules
  // are skipped.
  int listKeep = 0;
  // Set to 1 when an equality set row lies almost wholly in another set row (asks for
  // the closing pass); may be null.
  int *closingRequest = nullptr;
  // Set to 0 on entry, 1 when literals were added to a set row (run g again); may be null.
  int *repeat = nullptr;
};

// Phase A on set row g: 0 g is no set row or nothing changed, 1 changed, 4 an equality
// set row was subtracted from another set row, 3 memory, or a failing status (below 0 or
// above 2) of the complement scan.
int gub_row_overlap_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int g, const GubPhaseALists *A);

// ---- State shared by the cover and the reductions from it ------------------------------
struct GubCover {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  const GubPhaseALists *A = nullptr;
  int g = -1;
  double sg = 1.0;
  std::vector<MpreEntry> G;   // g's entries when the cover started
  std::vector<int> gCols;     // every column g held during the call (marks to clear)
  int L = 0;                  // entries of the copy
  int *entryKind = nullptr;   // per position of the copy
  int *items = nullptr;       // the listed items (row numbers when stale)
  int nItems = 0, active = 0;
  int *absorbed = nullptr;    // absorbed positions, null when there is no room
  int nAbsorbed = 0;
  int *scratch = nullptr;
  int scratchCap = 0;
  int *groupRows = nullptr;
  int K = 0, absorbedCount = 0, lastGroupSize = 0;
  int prevHits = -1, ties = 0, restarts = 0, hitCap = 0;
  int anchor = -1;
  std::vector<MpreEntry> anchorRow;
  int bestSize = 0, bestRow = -1, bestLabel = 0, bestItem = -1;
  int eqGroups = 0, candidates = 0;
  int fixed = 0, changed = 0;
  // While the greedy cover selects its groups it asks about the same rows again and
  // again; the answers for long rows are kept here until a fixing or a row removal.
  mutable std::unordered_map<int, bool> setRowMemo;
  bool memoOn = false;

  BbLpData *lp() const { return ctx->lp; }
  const std::vector<MpreEntry> &row(int r) const { return ctx->lp->rowMatrix[static_cast<size_t>(r)]; }
  bool removed(int r) const { return mpre_row_removed(ctx, r); }
  bool equality(int r) const { return ctx->lp->rowSense[static_cast<size_t>(r)] == MPRE_SENSE_E; }
  bool live_col(int c) const { return ctx->colCount[static_cast<size_t>(c)] >= 0; }
  bool usable(const MpreEntry &e) const { return gub_entry_usable(ctx, e); }
  // Live row of class 3 or 15.
  bool set_row(int r) const;
  double sigma(int r) const { return gub_set_row_sign(ctx, r); }
  // g's coefficient on column c while c carries a negative mark, else 0.
  double ag(int c) const;
  // Live nonzero entries of g now.
  int live_g() const { return gub_live_length(ctx, g); }
  // The literal of column c (coefficient times orientation as) set to 0: mark 0, listed
  // in touchedCols, fixed flag.  1, or 3 when the undo record cannot be pushed.
  int fix_zero(int c, double as);
  // Marks cleared over g's columns, item hits over the item list, layer marks over the
  // anchor row.
  void clear_g();
  void clear_hits();
  void clear_layers();
  // Row r removed; removing g or r retires nothing else.
  void remove(int r);
  void append_g_cols();
};

// Row y may hold an item that counts hits (class 3, 15, 6 or 26).
bool gub_hit_row_class(const MipPresolveCtx *ctx, int y);
// The row of item i (the class-6 row of a paired item), -1 when retired.
int gub_item_row(const GubCover *C, int i);
// delta added to the hits of every counted item of column c other than g's and skip's.
void gub_cover_move_hits(GubCover *C, int c, int delta, int skip);
// The greedy cover of g (marks and lists set up) with the reductions from it; the
// phase's result.
int gub_greedy_cover(GubCover *C);
// The reductions from the finished cover (at least one group); the phase's result.
int gub_cover_reductions(GubCover *C);
// The equality set row g subtracted from the row b of its largest group (size B, label
// and item in C) when that group holds nearly all of g; closingRequest set when it does.
void gub_row_substitute_equality(GubCover *C);
