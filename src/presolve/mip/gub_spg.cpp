// The 'spg' step of the MIP presolve: the GUB items (live set rows, and the unit
// binaries of class-6 rows paired with their large column) are listed once per call,
// then five stages run over the rows: rows whose continuous columns binaries switch
// off, general rows against the items (phase B), class-6 rows, set rows against each
// other (phase A) and the closing passes the phases ask for.  After each change the
// model is settled with the row and column-singleton reductions.  The item lists are
// not rebuilt during the call: an item whose row was reduced is retired.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "model/model.h"
#include "presolve/mip/gub_spg.h"
#include "presolve/mip/gub_phase_a.h"
#include "presolve/mip/gub_phase_b.h"
#include "presolve/mip/gub_vub_cover.h"
#include "runtime/callback.h"

int GubSpgStep::poll() {
  KXmodel model = counts->model ? counts->model : ctx->model;
  if (!model) return 0;
  const int loc = model->nPreActive == 1 ? KX_LOC_PRESOLVE : KX_LOC_MIP;
  const int a = env_callback_dispatch(model, ctx->start, ctx->timeLimit, loc, 0);
  if (a < 0) return finish(MPRE_STOPPED);
  if (a > 0) return finish(changed + coefFlag);
  return 0;
}

bool GubSpgStep::within_limit(int r) const { return rowLimit < 0 || term_count(r) <= rowLimit; }

int GubSpgStep::term_count(int r) const {
  const int s = ctx->lp->rowSense[static_cast<size_t>(r)];
  return gub_live_length(ctx, r) + (s == MPRE_SENSE_L || s == MPRE_SENSE_G ? 1 : 0);
}

int GubSpgStep::first_live_col(int r) const {
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(r)])
    if (e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0) return e.index;
  return -1;
}

int GubSpgStep::reduce_col_rows(int j, int limit) {
  const std::vector<MpreEntry> rows = ctx->lp->colMatrix[static_cast<size_t>(j)];
  return pre_row_reductions(ctx, counts, -1, rows, limit);
}

void GubSpgStep::retire_class6_items(int r) {
  const int code = -1 - r, K = static_cast<int>(itemRow.size());
  int k = 0;
  while (k < K && itemRow[static_cast<size_t>(k)] != code) ++k;
  for (; k < K && itemRow[static_cast<size_t>(k)] == code; ++k) itemRow[static_cast<size_t>(k)] = -2 - m - r;
}

int GubSpgStep::settle(int r, int *s, int stage) {
  settleChange = 0;
  auto bad = [](int st) { return st < 0 || st > 2; };
  if (stage != 4) {
    // The columns a phase left live have their rows reduced; the removed ones stay
    // listed for the follow-up below.
    std::vector<int> stillLive;
    int kept = 0, ran = 0, last = 0;
    for (int t = 0; t < touchedCount; ++t) {
      const int j = touched[static_cast<size_t>(t)];
      if (j < 0 || j >= n) continue;
      if (ctx->colCount[static_cast<size_t>(j)] < 0) {
        colMark[static_cast<size_t>(j)] = 0;
        touched[static_cast<size_t>(kept++)] = j;
      } else {
        stillLive.push_back(j);
      }
    }
    touchedCount = kept;
    for (int j : stillLive) {
      last = reduce_col_rows(j, 100);
      colMark[static_cast<size_t>(j)] = 0;
      ++ran;
      if (bad(last)) return finish(last);
      if (last != 0) settleChange = 1;
    }
    if (ran) *s = last;
  }
  // Column singletons of r.
  const bool rowLive = live(r);
  const bool single = rowLive && gub_live_length(ctx, r) == 1;
  if (rowLive && (*s >= 2 || (touchedCount == 0 && single) || (stage == 4 && term_count(r) <= 200))) {
    const std::vector<MpreEntry> row = ctx->lp->rowMatrix[static_cast<size_t>(r)];
    for (const MpreEntry &e : row) {
      const int j = e.index;
      if (ctx->colCount[static_cast<size_t>(j)] != 1) continue;
      const int c = pre_col_singleton(ctx, counts, j, 0);
      if (bad(c)) return finish(c);
      if (c != 0) settleChange = 1;
      if (ctx->colCount[static_cast<size_t>(j)] < 0) touched[static_cast<size_t>(touchedCount++)] = j;
    }
    if (touchedCount == 0 && live(r) && gub_live_length(ctx, r) == 1) {
      const int j = first_live_col(r);
      if (j >= 0) touched[static_cast<size_t>(touchedCount++)] = j;
    }
  }
  for (int t = 0; t < touchedCount; ++t) {
    const int st = reduce_col_rows(touched[static_cast<size_t>(t)], 20);
    if (bad(st)) return finish(st);
    if (st != 0) settleChange = 1;
  }
  if (stage != 4) {
    changed = 1;
    if (*s == 2) coefFlag = 1;
  }
  return 0;
}

// The item lists and work arrays as the row covers of stages 1 and 2 read them.  Their
// touched list is a vector: the driver's list is handed over and taken back, so that
// the closing pass over the marked rows keeps what it holds.
GubItemWork GubSpgStep::item_work(std::vector<int> *touchedList, bool withLinks) {
  GubItemWork W;
  W.nItems = static_cast<int>(itemRow.size());
  W.itemRow = &itemRow;
  W.colItemBegin = &colItemBegin;
  W.colItems = &colItems;
  W.itemBuf = &itemBuf;
  W.colPos = colPos.data();
  W.itemHits = itemHits.data();
  W.realWork = realWork.data();
  W.realWorkCap = static_cast<int>(realWork.size());
  W.scratch = intScratch.data();
  W.scratchCap = static_cast<int>(intScratch.size());
  W.coefSwitch = coefOn;
  touchedList->assign(touched.begin(), touched.begin() + touchedCount);
  W.touched = touchedList;
  W.colMark = colMark.data();
  W.colWork = colWork.data();
  W.vubLink = withLinks && !vubLink.empty() ? vubLink.data() : nullptr;
  return W;
}

void GubSpgStep::take_touched(const std::vector<int> &touchedList) {
  const size_t cap = static_cast<size_t>(n);
  touchedCount = 0;
  for (int j : touchedList)
    if (static_cast<size_t>(touchedCount) < cap) touched[static_cast<size_t>(touchedCount++)] = j;
}

int GubSpgStep::call_vub_cover(int r) {
  std::vector<int> list;
  GubItemWork W = item_work(&list, true);
  const int s = gub_vub_row_cover(ctx, counts, r, &W);
  take_touched(list);
  return s;
}

int GubSpgStep::call_general(int r, int marked) {
  std::vector<int> list;
  GubItemWork W = item_work(&list, false);
  const int s = gub_general_row_reduce(ctx, counts, r, &W, marked, marked ? nullptr : &markedRows, marked ? 0 : 1);
  take_touched(list);
  return s;
}

int GubSpgStep::call_overlap(int r, int listKeep, int *repeat) {
  GubPhaseALists A;
  A.itemRow = itemRow.data();
  A.itemCount = static_cast<int>(itemRow.size());
  A.rowItem = rowItem.data();
  A.colItemBegin = colItemBegin.data();
  A.colItems = colItems.data();
  A.stale = stale;
  // The row covers and the class-6 stage use itemBuf as a growing list (cleared on
  // entry); phase A needs room for every item.
  if (itemBuf.size() < itemRow.size()) itemBuf.resize(itemRow.size());
  A.itemBuf = itemBuf.data();
  A.itemBufCap = static_cast<int>(itemBuf.size());
  A.colPos = colPos.data();
  A.itemHits = itemHits.data();
  A.colWork = colWork.data();
  A.rowWork = rowWork.data();
  A.intWork = intScratch.data();
  A.intWorkCap = static_cast<int>(intScratch.size());
  A.recs = extRecords.data();
  A.recCap = static_cast<int>(extRecords.size());
  A.touchedCols = touched.data();
  A.touchedCount = &touchedCount;
  A.groupRowCap = m;
  A.listKeep = listKeep;
  A.closingRequest = &closingRequest;
  A.repeat = repeat;
  return gub_row_overlap_reduce(ctx, counts, r, &A);
}

int GubSpgStep::stage_closing() {
  BbLpData *lp = ctx->lp;
  auto clear_marks = [&] {
    for (int i = 0; i < m; ++i) lp->rowFlags[static_cast<size_t>(i)] &= ~GUB_ROW_MARKED;
  };
  if (!closingOn || setRowChanged) {
    if (markedRows) clear_marks();
    return 0;
  }
  if (closingRequest) {
    touchedCount = 0;
    const int K = static_cast<int>(itemRow.size());
    for (int k = 0; k < K; ++k) {
      const int r = itemRow[static_cast<size_t>(k)];
      if (r < 0 || !live(r) || !within_limit(r)) continue;
      // A call that subtracted an equality set row (4) is repeated on the item; the
      // cap only guards the loop.
      for (int calls = 0; calls < kRepeatCap; ++calls) {
        int repeat = 0;
        const int st = call_overlap(r, 1, &repeat);
        if (st < 0) return finish(MPRE_INFEASIBLE);
        if (st == 3) return finish(MPRE_NO_MEMORY);
        if (st != 0) changed = 1;
        if (st >= 2) coefFlag = 1;
        if (st == 1 || st == 2) itemRow[static_cast<size_t>(k)] = -2 - m - r;
        if (st <= 3 || !live(r)) break;
      }
    }
    const int a = gub_spg_apply_literals(ctx, counts, touched.data(), touchedCount, &changed);
    if (a != 0) return finish(a);
    touchedCount = 0;
  }
  if (markedRows > 0) {
    for (int r = 0; r < m; ++r) {
      const int cls = lp->rowClass[static_cast<size_t>(r)];
      if (!live(r) || !(lp->rowFlags[static_cast<size_t>(r)] & GUB_ROW_MARKED) || !within_limit(r)) continue;
      if (cls != ROWCLASS_BIN_UNIT && cls != ROWCLASS_SETCOVER && cls != ROWCLASS_SETCOVER_COMP) continue;
      const int st = call_general(r, 1);
      if (st < 0) return finish(MPRE_INFEASIBLE);
      if (st == 3) return finish(MPRE_NO_MEMORY);
      if (st != 0) changed = 1, coefFlag = 1;
    }
    clear_marks();
  }
  return 0;
}

int gub_spg_apply_literals(MipPresolveCtx *ctx, MipPresolveCounts *counts, const int *list, int count,
                           int *changed) {
  for (int t = 0; t < count; ++t) {
    const int e = list[t];
    const int j = std::abs(e) - 1;
    if (e == 0 || j >= ctx->n || ctx->colCount[static_cast<size_t>(j)] < 0) continue;
    if (gub_fix(ctx, counts, j, e < 0 ? ctx->lb[j] : ctx->ub[j]) != 1) return MPRE_NO_MEMORY;
    *changed = 1;
  }
  return 0;
}

namespace {

// Entry checks and the item lists; 0 go on (lists built), or 1 with *out the result.
int build_lists(GubSpgStep *S, int *out) {
  MipPresolveCtx *ctx = S->ctx;
  BbLpData *lp = ctx->lp;
  const int m = S->m, n = S->n;
  int S0 = 0, E6 = 0;
  for (int r = 0; r < m; ++r) {
    if (lp->rowFlags[static_cast<size_t>(r)] & BB_ROW_REMOVED) {
      lp->rowClass[static_cast<size_t>(r)] = ROWCLASS_REDUNDANT;
      continue;
    }
    const int cls = lp->rowClass[static_cast<size_t>(r)];
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) ++S0;
    else if (cls == ROWCLASS_BIN_VUB) ++S->nClass6, E6 += gub_live_length(ctx, r) - 1;
  }
  if (S0 + E6 <= 0) {
    *out = 0;
    return 1;
  }
  int total = 0;
  const int K = gub_items_build(ctx, &total, &S->itemRow, &S->colItemBegin);
  S->rowItem.assign(static_cast<size_t>(m), 0);
  for (int k = 0; k < K; ++k)
    if (S->itemRow[static_cast<size_t>(k)] >= 0) S->rowItem[static_cast<size_t>(S->itemRow[static_cast<size_t>(k)])] = k + 1;
  gub_items_fill(ctx, S->itemRow, &S->colItemBegin, &S->colItems);
  S->links = gub_vub_links_build(ctx, &S->vubLink, S->colItemBegin) >= 2;
  if (!S->links) std::vector<int>().swap(S->vubLink);
  const size_t E = static_cast<size_t>(std::max(K, 1));
  S->colPos.assign(static_cast<size_t>(n), 0);
  S->itemHits.assign(std::max(E, static_cast<size_t>(m)), 0);
  S->itemBuf.assign(E, 0);
  S->colMark.assign(static_cast<size_t>(n), 0);
  S->rowWork.assign(static_cast<size_t>(m), 0);
  S->colWork.assign(static_cast<size_t>(n), 0);
  S->touched.assign(static_cast<size_t>(m) + 2 * static_cast<size_t>(n) + 1, 0);
  S->intScratch.assign(3 * static_cast<size_t>(n) + static_cast<size_t>(m) + E + 64, 0);
  S->realWork.assign(3 * static_cast<size_t>(n) + 2 * static_cast<size_t>(m) + 64, 0.0);
  S->extRecords.assign(std::max<size_t>(500, static_cast<size_t>(m)), GubExtensionRecord{});
  return 0;
}

int run(GubSpgStep *S) {
  if (S->links && S->stage_vub_rows()) return S->result;
  std::vector<int>().swap(S->vubLink);
  if (S->stage_general_rows()) return S->result;
  if (S->nClass6 > 0 && S->stage_class6_rows()) return S->result;
  if (S->stage_set_rows()) return S->result;
  if ((S->markedRows || S->closingRequest) && S->stage_closing()) return S->result;
  return S->changed + S->coefFlag;
}

}  // namespace

int gub_pass_spg(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh, int coefOn, int closingOn,
                 int rowLimit) {
  try {
    if (refresh) {
      const int f = gub_refresh(ctx);
      if (f == MPRE_NO_MEMORY) return f;
      if (f != 0) return MPRE_INFEASIBLE;
    }
    const BbLpData *lp = ctx->lp;
    // Nothing to do without set rows and class-6 rows: no list is built.
    int candidates = 0;
    for (int r = 0; r < ctx->m && candidates == 0; ++r) {
      const int cls = lp->rowClass[static_cast<size_t>(r)];
      if (cls == ROWCLASS_BIN_VUB) ++candidates;
      else if (!(lp->rowFlags[static_cast<size_t>(r)] & BB_ROW_REMOVED) &&
               (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP || cls == ROWCLASS_BIN_BALANCE))
        ++candidates;
    }
    if (candidates == 0) return 0;
    GubSpgStep S;
    S.ctx = ctx;
    S.counts = counts;
    S.coefOn = coefOn;
    S.closingOn = closingOn;
    S.rowLimit = rowLimit;
    S.m = ctx->m;
    S.n = ctx->n;
    int out = 0;
    if (build_lists(&S, &out)) return out;
    return run(&S);
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
