// The state of one call of the 'spg' step: the GUB item lists it builds once, the
// work arrays it lends to the per-row phases, and its flags.  The stages live in
// gub_spg_stages.cpp, the entry, the settle step and the closing passes in gub_spg.cpp.
#pragma once

#include <vector>

#include "presolve/mip/gub.h"
#include "presolve/mip/gub_groups.h"
#include "presolve/mip/gub_item_work.h"

// Calls of one routine on one row in a row (phase A while it keeps changing the row,
// the coefficient tightening while it reports a change): the routines settle long
// before; the cap only guards the loops.
constexpr int kRepeatCap = 100;

struct GubSpgStep {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  int coefOn = 0, closingOn = 0, rowLimit = -1;
  int m = 0, n = 0;
  int nClass6 = 0;  // live rows of class 6 on entry

  // Item lists: per item its set row r, -1 - r for an item of class-6 row r, -2 - m - r
  // once retired; per row 1 + its set-row item; per column its items.
  std::vector<int> itemRow, rowItem, colItemBegin, colItems, vubLink;
  bool links = false;  // stage 1 runs (two or more linked columns)
  // Work arrays lent to the phases, zero between uses.
  std::vector<int> colPos, itemHits, itemBuf, colMark, rowWork, colWork;
  // Columns a phase fixed or removed (the first touchedCount entries), the group rows
  // of the phases after the first n entries.
  std::vector<int> touched;
  int touchedCount = 0;
  std::vector<int> intScratch;
  std::vector<double> realWork;
  std::vector<int> setRowOrder;
  std::vector<GubExtensionRecord> extRecords; // the record buffer of phase A

  int markedRows = 0, closingRequest = 0, stale = 0;
  int changed = 0, coefFlag = 0, setRowChanged = 0;
  int settleChange = 0;  // a reduction of the last settle step reported a change
  int result = 0;        // the step's result once a stage ends it

  // Ends the step with code; 1 so that a stage can return it.
  int finish(int code) {
    result = code;
    return 1;
  }
  // Polls the callback dispatcher: 0 go on, 1 the step ended (time limit: its current
  // result; stop request: 4).
  int poll();
  // Row r is within the row length limit.
  bool within_limit(int r) const;
  // The activity-term count of row r: live entries, plus one for an inequality.
  int term_count(int r) const;
  bool live(int r) const { return !mpre_row_removed(ctx, r); }
  // The row reductions over the rows of column j (length limit); the status.
  int reduce_col_rows(int j, int limit);
  // The first entry of row r with a nonzero coefficient on a live column, -1 none.
  int first_live_col(int r) const;
  // Settles the model after a phase call on row r with status *s (stage 1, 2 or 4);
  // 0 go on, 1 the step ended.
  int settle(int r, int *s, int stage);
  // Retires the items of class-6 row r.
  void retire_class6_items(int r);

  int stage_vub_rows();
  int stage_general_rows();
  int stage_class6_rows();
  int stage_set_rows();
  int stage_closing();

  // The phase calls, with the step's arrays.
  GubItemWork item_work(std::vector<int> *touchedList, bool withLinks);
  void take_touched(const std::vector<int> &touchedList);
  int call_vub_cover(int r);
  int call_general(int r, int marked);
  int call_overlap(int r, int listKeep, int *repeat);
};

// The live set rows of the items in the order phase A takes them: equality rows first,
// longest first, then inequality rows, shortest first (ties in item order).
std::vector<int> gub_spg_set_row_order(const MipPresolveCtx *ctx, const std::vector<int> &itemRow);
// The fixings the closing phase-A pass leaves to the step: every entry of list is a
// literal, +(j + 1) putting column j at its upper bound and -(j + 1) at its lower
// bound; columns no longer live (fixed where the phase found them) are passed over.
// 0, or 3 when an undo record cannot be pushed; *changed set by a fixing.
int gub_spg_apply_literals(MipPresolveCtx *ctx, MipPresolveCounts *counts, const int *list, int count,
                           int *changed);

// The row classes that stages 1 and 2 hand to their phases.
bool gub_spg_vub_row_class(int cls);
bool gub_spg_general_row_class(int cls);
