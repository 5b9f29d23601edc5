// The state of one call of phase B on a general row, shared by the files of its steps.
#pragma once

#include <vector>

#include "presolve/mip/gub_groups.h"
#include "presolve/mip/gub_item_work.h"

class GubPhaseB {
 public:
  GubPhaseB(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W, int marked, int *markedRows,
            int uncovered);
  int run();

  // Equality set rows of the listed items that lie in r: taken out of r when r's literal
  // coefficients on them are equal, or shifted by the common value of all but one.
  void equality_rows_inside();
  // The short rows over r's own-group binaries: removed when r implies them, or bounding
  // the joint contribution of their columns to r's activity.  0, or the status of a
  // removal of r (then returned by the routine).
  int small_rows(int *done);

 private:
  bool live(int c) const { return ctx_->colCount[static_cast<size_t>(c)] >= 0; }
  bool open(int c) const { return live(c) && ctx_->lb[c] != ctx_->ub[c]; }
  int entries_of(int row) const;
  double coef_in_r(int c) const;
  void remark();
  void clear_pos();
  void clear_hits();
  int flags() const { return changed_ + rewritten_; }
  void hand_back_touched();
  void list_col(int j);
  void take_copy();
  int cover();
  void own_groups();
  void cover_row_edges();
  int unit_row();
  void slacks();
  int tighten();
  int remove_r(int tag);

  MipPresolveCtx *ctx_;
  MipPresolveCounts *counts_;
  int r_;
  GubItemWork &W_;
  int marked_, *markedRows_, uncovered_;
  int n_;
  double tol_, ftol_;
  int changed_ = 0, rewritten_ = 0;
  int unitRange_ = 0;
  std::vector<int> ownItems_, ownMark_, rejected_;
  std::vector<int> entryCols_;          // r's live columns on entry
  std::vector<int> enterCols_;          // columns a unit or cover row may take in
  std::vector<int> *items_ = nullptr;   // the items that touch r, in first-touch order
  int *posList_ = nullptr;              // positions assigned to GUB groups (may be null)
  int nPos_ = 0;
  GubRowGroups R_;
};
